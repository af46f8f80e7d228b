#!/usr/bin/env python3
"""Writes the drop-file fuzz target's first inputs into the folder given:
a typical file of each format (CALLINFO.BBS at every rate code, PCBoard with
a real USERS record), each found in every way the flags byte offers."""
import os
import sys

CONFIG = b"BBS\r\nSysop\r\n0\r\nD.TXT\r\nN.TXT\r\n"


def lines(*items):
    return b"".join(i.encode() + b"\r\n" for i in items)


def door_sys():
    head = ["COM2:", "19200", "8", "3", "19200", "Y", "Y", "Y", "Y", "John Doe",
            "Springfield, IL", "555-1234", "555-4321", "pw", "110", "42", "12/22/26",
            "3600", "45", "GR"]
    return lines(*head, *(["x"] * 15), "JD", "x", "Y")


def callinfo(rate_code):
    rest = ["x"] * 10 + ["555-1234"] + ["x"] * 11 + ["COM1"] + ["x"] * 3
    return lines("Carl Call", str(rate_code), "Tulsa", "40", "60", "COLOR", *rest,
                 "Normal Connection", "x", "4")


def sfdoors():
    items = ["x"] * 24
    items[1], items[4], items[5], items[6] = "Sue Spit", "9600", "2", "50"
    items[9], items[10], items[20], items[23] = "TRUE", "12", "FALSE", "7"
    return lines(*items)


def chain(rate):
    items = ["0"] * 21
    items[1], items[2], items[10], items[13], items[15] = "alias", "Real Name", "50", "1", "3600.00"
    items[19], items[20] = rate, "1"
    return lines(*items)


def pcboard():
    call = bytearray(b" " * 128)
    call[10:11], call[11:12], call[18:23] = b"1", b"Y", b"2400 "
    call[23], call[24] = 2, 0
    call[84:109] = b"PAT PCB".ljust(25)
    call[109], call[110], call[111], call[125] = 0x2C, 0x01, 5, ord("2")
    users = bytearray(b" " * 800)
    users[425:449] = b"Dallas, TX".ljust(24)
    users[461:474] = b"214-555-0100 "
    users[507] = 255
    return bytes(call), bytes(users)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    types = ["GAP", "PCB", "SF", "RBBS", "WC", "TRIBBS", "WWIV", "DOOR32", "XYZZY"]
    call, users = pcboard()
    drops = {
        "GAP": [door_sys()],
        "PCB": [call],
        "SF": [sfdoors()],
        "RBBS": [lines("BBS", "SYSOP", "ONE", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "DOE",
                       "Boston", "1", "30", "90")],
        "WC": [callinfo(code) for code in range(7)],
        "TRIBBS": [lines("1", "Tim Tri", "x", "25", "x", "Y", "33", "x", "x", "x", "2", "1",
                         "14400", "x", "x", "Y", "x", "x", "TT")],
        "WWIV": [chain("KB"), chain("38400")],
        "DOOR32": [lines("2", "7", "38400", "Mystic 1.12", "4", "Dee Thirty", "dee", "20", "40",
                         "1", "3"),
                   lines("0", "0", "38400", "x", "1", "Local Sysop", "ls", "255", "60", "0", "1")],
        "XYZZY": [b""],
    }
    # Found where line 2 says, missing, named by --drop, in a --drop folder,
    # as a local logon; --node 3 with the first.
    flag_sets = [0x30, 0x01, 0x02, 0x04, 0x08]
    count = 0
    for number, name in enumerate(types):
        for drop in drops[name]:
            for flags in flag_sets:
                data = bytes([number, flags]) + CONFIG + b"\0" + drop + b"\0" + users
                with open(os.path.join(folder, "seed-%03d" % count), "wb") as f:
                    f.write(data)
                count += 1


if __name__ == "__main__":
    main(sys.argv[1])
