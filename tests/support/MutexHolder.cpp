// A separate process that holds or seeks a NamedMutex on command, so tests
// can check the exclusion between processes. The commands are those of
// ServeMutexCommands() on stdin, the answers on stdout.
#include "MutexChild.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    return korvane::test::ServeMutexCommands(argv[1], 0, 1);
}
