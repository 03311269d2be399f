#!/bin/sh
# A request to the world table's server signed with a player's Ed25519 key, from a shell with
# only openssl and curl (as check-server-deb-in-chroot.sh has in its Debian root). Makes the
# key in KEY (PEM) on first use. Prints the answer's body, then its status on a line of its own.
#   signed-request.sh KEY METHOD TARGET [BODY FILE]     (server: $SERVER, http://127.0.0.1:8470)
set -eu
key=$1 method=$2 target=$3 body=${4:-/dev/null}
server=${SERVER:-http://127.0.0.1:8470}
hex() { od -An -v -tx1 | tr -d ' \n'; }

[ -s "$key" ] || openssl genpkey -algorithm ed25519 -out "$key"
public=$(openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | hex)
time=$(date +%s)
nonce=$(openssl rand -hex 16)
digest=$(sha256sum <"$body" | cut -d' ' -f1)
message=$(mktemp)
trap 'rm -f "$message"' EXIT
printf 'morvane-request-v1\n%s\n%s\n%s\n%s\n%s' "$method" "$target" "$time" "$nonce" "$digest" \
    >"$message"
signature=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$message" | hex)
curl -sS --max-time 20 -X "$method" --data-binary "@$body" -w '\n%{http_code}\n' \
    -H "Authorization: Morvane-Ed25519 key=$public, time=$time, nonce=$nonce, signature=$signature" \
    -H 'Content-Type: application/octet-stream' "$server$target"
