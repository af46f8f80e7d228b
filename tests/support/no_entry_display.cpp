// A module with no display in it, which the door must not use.
extern "C" __attribute__((visibility("default"))) int something_else() {
  return 0;
}
