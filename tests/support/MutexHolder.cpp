// A separate process that holds or seeks a NamedMutex on command, so tests
// can check the exclusion between processes. Commands, one a line on stdin:
//   wait <ms>       wait for the mutex; answers "Acquired", "TimedOut" or "Failed"
//   release <ms>    release after a pause of <ms>; answers "released" first
// End of input ends the process.
#include "platform/NamedMutex.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    korvane::NamedMutex mutex(argv[1]);
    std::string command;
    long long ms = 0;
    while (std::cin >> command >> ms) {
        if (command == "wait") {
            switch (mutex.Wait(std::chrono::milliseconds(ms))) {
            case korvane::NamedMutex::WaitResult::Acquired: std::cout << "Acquired" << std::endl; break;
            case korvane::NamedMutex::WaitResult::TimedOut: std::cout << "TimedOut" << std::endl; break;
            case korvane::NamedMutex::WaitResult::Failed: std::cout << "Failed" << std::endl; break;
            }
        } else if (command == "release") {
            std::cout << "released" << std::endl;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            mutex.Release();
        }
    }
    return 0;
}
