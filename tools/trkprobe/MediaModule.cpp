// Loading trkprobe-media.so, which holds the commands that need FFmpeg, from
// the program's own folder (never from a search path).
#include "tools/trkprobe/Probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace tl::trkprobe {

namespace {

constexpr const char* kMediaModule = "trkprobe-media.so";

// The folder of the running program, with its trailing slash; empty if unknown.
std::string ProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, std::size_t(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool IsMediaCommand(const char* name)
{
    return name && (std::strcmp(name, "frame") == 0 || std::strcmp(name, "export") == 0 ||
                    std::strcmp(name, "report") == 0 || std::strcmp(name, "dayreport") == 0);
}

int RunMediaModule(int argc, char** argv)
{
    const char* command = argc > 1 ? argv[1] : "";
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "trkprobe %s: cannot find the program's folder: %s\n", command, std::strerror(errno));
        return 1;
    }
    const std::string path = folder + kMediaModule;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "trkprobe %s: cannot load the media module: %s\n", command, why ? why : path.c_str());
        return 1;
    }
    using MainFn = int (*)(int, char**);
    auto run = reinterpret_cast<MainFn>(::dlsym(module, "tl_trkprobe_media_main"));
    if (!run) {
        std::fprintf(stderr, "trkprobe %s: %s is not trkprobe's media module\n", command, path.c_str());
        return 1;
    }
    // The module stays loaded until the program ends: the objects it made
    // (Qt's application, FFmpeg's state) may be torn down at exit.
    return run(argc, argv);
}

}  // namespace tl::trkprobe
