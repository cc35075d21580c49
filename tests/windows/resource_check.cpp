// The native files of every program: resource_check.exe <version> <program.exe>... opens each as Explorer
// does (as data, without running it) and checks its icon, its manifest and its version information.
#include "check.h"
#include "gbk_text.h"

#include <windows.h>

#include <string>

namespace {

// The bytes are copied because a resource lies inside the loaded module and has no closing null:
// its length comes from SizeofResource. A resource that is not found gives an empty string.
std::string resource_text(HMODULE program, LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(program, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(program, found);
    const char* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes != nullptr ? std::string(bytes, SizeofResource(program, found)) : std::string();
}

// One text of the version information's Chinese (Simplified) block.
std::wstring version_text(std::string& information, const wchar_t* name) {
    // 080404B0 is language 0804 followed by code page 04B0, 1200 in decimal, which is UTF-16.
    std::wstring query = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(information.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return {};
    // The length of a text value counts its closing null, which is dropped so that == can compare:
    // "1.0" comes with length 4 and is returned as 3 characters.
    return std::wstring(value, length > 0 && value[length - 1] == L'\0' ? length - 1 : length);
}

// The resources are read through a module handle, the version information afterwards by path. A
// program that does not open, or has no version information, ends only its own checks.
void check_program(const std::wstring& path, const std::wstring& version) {
    std::string name = gbk(path);
    HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(program != nullptr, name + ": opens as data");
    if (program == nullptr) return;

    // RT_GROUP_ICON takes its character type from the UNICODE setting; MAKEINTRESOURCEW fits the W
    // calls either way.
    const LPCWSTR group_icon = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON
    check(FindResourceW(program, MAKEINTRESOURCEW(1), group_icon) != nullptr, name + ": has an icon");
    // Loaded without LR_SHARED, the icon belongs to the caller and has to be destroyed.
    HICON icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
    check(icon != nullptr, name + ": its icon loads at 32 pixels");
    if (icon != nullptr) DestroyIcon(icon);

    const LPCWSTR manifest_type = MAKEINTRESOURCEW(24);  // RT_MANIFEST
    // Resource 1 is the manifest Windows reads when it starts an .exe.
    std::string manifest = resource_text(program, manifest_type, MAKEINTRESOURCEW(1));
    // The opening tag is searched without its '>', since an xmlns attribute can stand between the
    // name and the value.
    check(manifest.find("<longPathAware") != std::string::npos && manifest.find(">true</longPathAware>") != std::string::npos,
          name + ": the manifest allows long paths");
    check(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          name + ": the manifest names Windows 10 and 11");
    check(manifest.find("activeCodePage") == std::string::npos, name + ": the manifest leaves the code page alone");
    check(manifest.find("level=\"asInvoker\"") != std::string::npos, name + ": runs as the user who starts it");
    // The manifest text is a copy, so the module can go; nothing below uses the handle.
    FreeLibrary(program);

    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    check(size > 0, name + ": has version information");
    if (size == 0) return;
    std::string information(size, '\0');
    GetFileVersionInfoW(path.c_str(), 0, size, information.data());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    // On success this points into information, which must outlive it; on failure it stays null,
    // and the check tests that before reading the type.
    VerQueryValueW(information.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size);
    check(fixed != nullptr && (fixed->dwFileType == VFT_APP), name + ": the version information is an application's");
    check(version_text(information, L"ProductVersion") == version, name + ": the product version",
          gbk(version_text(information, L"ProductVersion")));
    check(version_text(information, L"FileVersion") == version, name + ": the file version");
    check(version_text(information, L"ProductName").find(L"图书信息管理系统") != std::wstring::npos, name + ": the product name",
          gbk(version_text(information, L"ProductName")));
    check(version_text(information, L"FileDescription").find(L"图书信息管理系统") == 0, name + ": the description",
          gbk(version_text(information, L"FileDescription")));
    check(version_text(information, L"LegalCopyright").find(L"MIT") != std::wstring::npos, name + ": the licence",
          gbk(version_text(information, L"LegalCopyright")));
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // the name. The comparison heeds case: the command line has to spell the file as its version
    // information does.
    std::wstring file_name = path.substr(path.find_last_of(L"\\/") + 1);
    check(version_text(information, L"OriginalFilename") == file_name, name + ": the original file name",
          gbk(version_text(information, L"OriginalFilename")));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    check(argc >= 3, "a version and at least one program");
    // With fewer than three arguments the loop runs no times and the failed check above is all
    // there is to report.
    for (int k = 2; k < argc; ++k) check_program(argv[k], argv[1]);
    return check_summary();
}
