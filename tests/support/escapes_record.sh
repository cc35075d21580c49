# One stored record whose texts carry escape sequences and control bytes, as another program may have
# written it: four 22-byte texts around the class number 7, the padding, the price 12.0, flag3 = 1.
# Sourced by the terminal tests of both builds; stored_escapes holds the four texts as stored.
stored_escapes=($'\e]2;PWNED\a' $'\e[?1049h' $'\e[2J\a' $'\e[31m2001\x7f')
write_escapes_record() {
    text_field() { printf '%s' "$1"; head -c $((22 - $(printf '%s' "$1" | wc -c))) /dev/zero; }
    {
        text_field "${stored_escapes[0]}"
        text_field "${stored_escapes[1]}"
        printf '\x07\x00\x00\x00'                           # class number 7
        text_field "${stored_escapes[2]}"
        text_field "${stored_escapes[3]}"
        head -c 4 /dev/zero                                 # padding
        printf '\x00\x00\x00\x00\x00\x00\x28\x40'           # price 12.0
        printf '\x01\x00\x00\x00\x00\x00\x00\x00'           # flag3 1, FLAG 0
    } >"$1"
}
