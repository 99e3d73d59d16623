// Preloaded into a windowed run of the game (LD_PRELOAD): once the file that SLOW_SWAP_MARK
// names exists, the next swap of the window's buffers writes "swap held" to standard error and
// takes a second, as a slow compositor's may on a busy machine; every other swap goes at once.
// A quit asked meanwhile comes after that frame's picture was presented and before the frame
// ends.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const Swap swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static bool held = false;
    const char* mark = std::getenv("SLOW_SWAP_MARK");
    if (!held && mark && access(mark, F_OK) == 0) {
        held = true;
        std::fputs("swap held\n", stderr);
        std::fflush(stderr);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    swap(window);
}
