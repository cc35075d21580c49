// libedit, loaded when the programs first edit a line at a terminal rather than at every start: a run
// through a pipe, a script's, never loads it or the terminal libraries it needs. The line editor calls the
// library by its own names; these resolve them in the library loaded by name (libedit.so.2) at el_init.
// Without the library el_init fails, as it does for a terminal it cannot drive, and the programs read a
// line in the terminal's own modes, as they do wherever no line editor is at hand.
//
// el_set, el_wset and history_w take their arguments by operation: each operation the editor uses is
// forwarded with the arguments it has; any other is refused (-1), as libedit refuses one it does not know.
#include <histedit.h>

#include <cstdarg>
#include <dlfcn.h>

namespace {

struct libedit_functions {
    EditLine* (*init)(const char*, FILE*, FILE*, FILE*);
    int (*set)(EditLine*, int, ...);
    int (*wset)(EditLine*, int, ...);
    const wchar_t* (*wgets)(EditLine*, int*);
    const LineInfoW* (*wline)(EditLine*);
    int (*cursor)(EditLine*, int);
    int (*winsertstr)(EditLine*, const wchar_t*);
    void (*deletestr)(EditLine*, int);
    void (*resize)(EditLine*);
    HistoryW* (*history_winit)();
    int (*history_w)(HistoryW*, HistEventW*, int, ...);
};

libedit_functions library;
bool loaded;

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

bool load_libedit() {
    if (loaded) return true;
    void* handle = ::dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    libedit_functions found{};
    if (!resolve(handle, "el_init", found.init) || !resolve(handle, "el_set", found.set) ||
        !resolve(handle, "el_wset", found.wset) || !resolve(handle, "el_wgets", found.wgets) ||
        !resolve(handle, "el_wline", found.wline) || !resolve(handle, "el_cursor", found.cursor) ||
        !resolve(handle, "el_winsertstr", found.winsertstr) || !resolve(handle, "el_deletestr", found.deletestr) ||
        !resolve(handle, "el_resize", found.resize) ||
        !resolve(handle, "history_winit", found.history_winit) || !resolve(handle, "history_w", found.history_w)) {
        ::dlclose(handle);
        return false;
    }
    library = found;
    loaded = true;
    return true;
}

}  // namespace

extern "C" {

EditLine* el_init(const char* program, FILE* in, FILE* out, FILE* error) {
    if (!load_libedit()) return nullptr;
    return library.init(program, in, out, error);
}

int el_set(EditLine* editor, int operation, ...) {
    if (!loaded) return -1;
    va_list arguments;
    va_start(arguments, operation);
    int result = -1;
    switch (operation) {
    case EL_SETTY:
    case EL_BIND: {
        // A list of texts ended by a null pointer; the editor's lists have two.
        const char* first = va_arg(arguments, const char*);
        const char* second = first != nullptr ? va_arg(arguments, const char*) : nullptr;
        const char* end = second != nullptr ? va_arg(arguments, const char*) : nullptr;
        if (end == nullptr) result = library.set(editor, operation, first, second, nullptr);
        break;
    }
    case EL_EDITOR: result = library.set(editor, operation, va_arg(arguments, const char*)); break;
    case EL_SIGNAL: result = library.set(editor, operation, va_arg(arguments, int)); break;
    case EL_REFRESH: result = library.set(editor, operation); break;
    default: break;
    }
    va_end(arguments);
    return result;
}

int history_w(HistoryW* history, HistEventW* event, int operation, ...);

int el_wset(EditLine* editor, int operation, ...) {
    if (!loaded) return -1;
    va_list arguments;
    va_start(arguments, operation);
    int result = -1;
    switch (operation) {
    case EL_PROMPT: {
        using prompt_function = const wchar_t* (*)(EditLine*);
        result = library.wset(editor, operation, va_arg(arguments, prompt_function));
        break;
    }
    case EL_GETCFN: result = library.wset(editor, operation, va_arg(arguments, el_rfunc_t)); break;
    case EL_ADDFN: {
        const wchar_t* name = va_arg(arguments, const wchar_t*);
        const wchar_t* help = va_arg(arguments, const wchar_t*);
        using bound_function = unsigned char (*)(EditLine*, int);
        result = library.wset(editor, operation, name, help, va_arg(arguments, bound_function));
        break;
    }
    case EL_HIST: {
        // The editor walks the history through the function it is given: libedit's own, not this one,
        // which forwards only what the program itself asks.
        using history_function = int (*)(HistoryW*, HistEventW*, int, ...);
        history_function walk = va_arg(arguments, history_function);
        if (walk == history_w) walk = library.history_w;
        result = library.wset(editor, operation, walk, va_arg(arguments, HistoryW*));
        break;
    }
    default: break;
    }
    va_end(arguments);
    return result;
}

const wchar_t* el_wgets(EditLine* editor, int* count) {
    if (!loaded) {
        *count = -1;
        return nullptr;
    }
    return library.wgets(editor, count);
}

const LineInfoW* el_wline(EditLine* editor) { return loaded ? library.wline(editor) : nullptr; }

int el_cursor(EditLine* editor, int move) { return loaded ? library.cursor(editor, move) : 0; }

int el_winsertstr(EditLine* editor, const wchar_t* text) { return loaded ? library.winsertstr(editor, text) : -1; }

void el_deletestr(EditLine* editor, int count) {
    if (loaded) library.deletestr(editor, count);
}

void el_resize(EditLine* editor) {
    if (loaded) library.resize(editor);
}

HistoryW* history_winit() { return loaded ? library.history_winit() : nullptr; }

int history_w(HistoryW* history, HistEventW* event, int operation, ...) {
    if (!loaded) return -1;
    va_list arguments;
    va_start(arguments, operation);
    int result = -1;
    switch (operation) {
    case H_SETSIZE:
    case H_SETUNIQUE: result = library.history_w(history, event, operation, va_arg(arguments, int)); break;
    case H_ENTER: result = library.history_w(history, event, operation, va_arg(arguments, const wchar_t*)); break;
    default: break;
    }
    va_end(arguments);
    return result;
}

}  // extern "C"
