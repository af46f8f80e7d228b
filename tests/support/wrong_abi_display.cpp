// A display module of another interface number, which the door must not use.
extern "C" __attribute__((visibility("default"))) int quorvel_sysop_display_abi() {
  return 99;
}
extern "C" __attribute__((visibility("default"))) void* quorvel_open_sysop_display(void (*)()) {
  __builtin_trap();  // never called
}
