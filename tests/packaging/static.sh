#!/usr/bin/env bash
# The statically linked program: linked so indeed, and without the C
# library's lookups of users and groups (NSS), which load shared modules at
# run time that a static program cannot use; it reads /etc/passwd and
# /etc/group itself.
set -euo pipefail
program=$1
file "$program" | grep -q 'statically linked' || { echo "not statically linked: $(file "$program")" >&2; exit 1; }
lookups=$(nm "$program" | awk '$2 ~ /^[TtWw]$/ {print $3}' |
          grep -E '^(__nss_database_get|getpw(uid|nam|ent)(_r)?|getgr(gid|nam|ent)(_r)?|initgroups|getgrouplist|getspnam(_r)?|getlogin(_r)?|getaddrinfo|gethostbyname2?(_r)?)$' || true)
[ -z "$lookups" ] || { printf 'the static program asks NSS: %s\n' "$lookups" >&2; exit 1; }
