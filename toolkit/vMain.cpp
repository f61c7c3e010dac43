#include "vApp.h"

int main(int argc, char** argv) {
  // Naming AppStart here links the program's application object in.
  int (*start)() = AppStart;
  return theVApp != nullptr ? theVApp->Run(argc, argv, start) : 1;
}
