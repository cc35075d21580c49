// Preloaded into a program to make it run as on a system without libedit: loading the library by name
// fails, every other library loads as usual.
#include <cstring>
#include <dlfcn.h>

extern "C" void* dlopen(const char* name, int flags) {
    if (name != nullptr && std::strstr(name, "libedit") != nullptr) return nullptr;
    using dlopen_function = void* (*)(const char*, int);
    static dlopen_function next = reinterpret_cast<dlopen_function>(::dlsym(RTLD_NEXT, "dlopen"));
    return next != nullptr ? next(name, flags) : nullptr;
}
