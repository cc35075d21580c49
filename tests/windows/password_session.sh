#!/usr/bin/env bash
# The login password on Windows, under wine: the hashing against hashes made elsewhere (password_check.exe),
# then vandrel-passwd.exe sets a password that vandrel.exe asks for from then on. Both programs show byte for
# byte what their Linux builds show for the same keys; only the setting file differs: its hash is
# PBKDF2-HMAC-SHA256 of the Windows cryptography API.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine iconv
build=$(realpath "$1")
linux_vandrel=$(realpath "$2")
linux_passwd=$(realpath "$3")
[[ -f $build/vandrel-passwd.exe ]] || { echo "FAIL: $build/vandrel-passwd.exe was not built"; exit 1; }

begin
mkdir "$work/windows" "$work/linux"

wine "$build/tests/windows/password_check.exe" || fail "password hashing"

# Runs the program of both systems side by side, each in its folder, with the same keys; "$work/<system>.out" and
# ".status" hold what it showed and how it ended.
both() {
    local program=$1 keys=$2
    local linux_program=$linux_vandrel
    [[ $program == vandrel-passwd ]] && linux_program=$linux_passwd
    (cd "$work/linux" && printf '%s' "$keys" | LC_ALL=C "$linux_program" >../linux.out 2>/dev/null; echo $? >../linux.status) &
    (cd "$work/windows" && printf '%s' "$keys" | wine "$build/$program.exe" >../windows.out 2>../windows.err; echo $? >../windows.status)
    wait
}
same() {
    if ! cmp -s "$work/windows.out" "$work/linux.out"; then
        fail "$1: the screen bytes differ from the Linux build's: $(cmp "$work/windows.out" "$work/linux.out" 2>&1)"
        echo "Windows: $(tail -c 120 "$work/windows.out" | od -An -c | tr -s ' ' | head -c 600)"
        echo "Linux:   $(tail -c 120 "$work/linux.out" | od -An -c | tr -s ' ' | head -c 600)"
    fi
    cmp -s "$work/windows.status" "$work/linux.status" ||
        fail "$1: status $(cat "$work/windows.status") on Windows, $(cat "$work/linux.status") on Linux;" \
             "wine said: $(head -c 2000 "$work/windows.err")"
}
menu_item=$(printf '8.退出系统' | iconv -f UTF-8 -t GBK)
opens() { grep -aqF "$menu_item" "$work/windows.out"; }

both vandrel 123456
same "the default password"
opens || fail "the default password 123456 does not open a fresh folder"

both vandrel-passwd $'12345\r'
same "five keys"
[[ ! -e $work/windows/vandrel.passwd ]] || fail "a refused password was written"
both vandrel-passwd $'654321\r654322\r'
same "two different entries"
[[ ! -e $work/windows/vandrel.passwd ]] || fail "a refused password was written"

both vandrel-passwd $'654321\r654321\r'
same "a new password"
[[ $(cat "$work/windows.status") == 0 ]] || fail "vandrel-passwd.exe did not set the password"
setting=$(<"$work/windows/vandrel.passwd")
[[ $setting =~ ^\$pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$ ]] ||
    fail "the setting is no salted PBKDF2-HMAC-SHA256 line: $setting"
[[ $(stat -c %s "$work/windows/vandrel.passwd") == $((${#setting} + 1)) ]] || fail "the setting is not one line"
[[ $setting != *654321* ]] || fail "the password is in the setting file"
[[ ! -e $work/windows/vandrel.passwd.tmp ]] || fail "a temporary file is left"

both vandrel 654321
same "the new password"
opens || fail "the new password does not open"
both vandrel 123456
same "the old password"
opens && fail "the old password still opens"

first=$setting
both vandrel-passwd $'654321\r654321\r'
[[ $(<"$work/windows/vandrel.passwd") != "$first" ]] || fail "the same password got the same hash twice: no fresh salt"

printf 'not a hash\n' >"$work/windows/vandrel.passwd"
printf 'not a hash\n' >"$work/linux/vandrel.passwd"
both vandrel 123456
same "a damaged setting"
opens && fail "a damaged setting opened"

# A setting of the right length whose key holds a blank, a star, a colon or a byte past ASCII: damaged too,
# said in one line on standard error before the welcome (nothing on standard output), status 1.
damaged=$(printf '密码设置文件 vandrel.passwd 已损坏，请用 vandrel-passwd 重新设置密码。\n' | iconv -f UTF-8 -t GBK)
for character in ' ' '*' ':' $'\xb0'; do
    printf '%s%s%s\n' "${first:0:60}" "$character" "${first:61}" >"$work/windows/vandrel.passwd"
    cp "$work/windows/vandrel.passwd" "$work/linux/vandrel.passwd"
    both vandrel 123456
    same "a key holding '$character'"
    [[ $(cat "$work/windows.status") == 1 && ! -s $work/windows.out ]] && grep -aqxF "$damaged" "$work/windows.err" ||
        fail "a key holding '$character' is no damaged setting: status $(cat "$work/windows.status"), $(head -c 200 "$work/windows.err" | od -An -c | head -3)"
done

finish "password session"
