# Sourced by scripts/run for "--dorvi": the launcher Dorvi in front of the
# workstation.  scripts/run has laid out Dorvi, Brimtallow and the
# fingerprint control in the run tree and keeps the launcher's data (users
# file, registry stand-in) in "$RUN_DIR/data"; this names the reader folder "$RUN_DIR/reader"
# (drop grey PGM/PNG presses of a finger there; Dorvi registers the control
# through Brimtallow at its first start), and on
# first use asks the initial administrator password and keeps only its
# digest in "$RUN_DIR/Dorvi.dat" (DORVI_ADMIN_PASSWORD gives it without
# asking).

dorvi_prepare() {
  local settings="$RUN_DIR/Dorvi.dat"
  local registry="$XDG_DATA_HOME/Nerova/registry.ini"
  mkdir -p "$RUN_DIR/reader" "$XDG_DATA_HOME"
  # The launcher's data and its settings (the administrator's digest) are
  # owner-only from the moment they exist.
  local saved_umask
  saved_umask=$(umask)
  umask 077
  mkdir -p "$XDG_DATA_HOME/Nerova"
  chmod 700 "$XDG_DATA_HOME/Nerova"
  if ! grep -q 'SoftwareFingerReader' "$registry" 2>/dev/null; then
    local entry="Software\\Nerova\\SoftwareFingerReader\\Folder=$RUN_DIR/reader"
    if grep -q '^\[HKEY_LOCAL_MACHINE\]' "$registry" 2>/dev/null; then
      awk -v e="$entry" '{ print } /^\[HKEY_LOCAL_MACHINE\]$/ { print e }' "$registry" > "$registry.new"
      mv "$registry.new" "$registry"
    else
      printf '\n[HKEY_LOCAL_MACHINE]\n%s\n' "$entry" >> "$registry"
    fi
  fi

  # First use: no users file yet, so Dorvi makes the account SYSTEM with
  # the digest of the initial administrator password.
  if [ ! -f "$XDG_DATA_HOME/Nerova/userdata.dat" ] && ! grep -q '^# initial password chosen' "$settings"; then
    local password="${DORVI_ADMIN_PASSWORD:-}"
    if [ -z "$password" ]; then
      [ -t 0 ] || { echo "run: set DORVI_ADMIN_PASSWORD (no terminal to ask on)" >&2; exit 1; }
      read -r -s -p "Initial password of the administrator SYSTEM: " password; echo
      local again
      read -r -s -p "Again: " again; echo
      [ "$password" = "$again" ] || { echo "run: the passwords differ" >&2; exit 1; }
    fi
    # The login trims what is typed, so the password is kept trimmed too.
    password="${password#"${password%%[![:space:]]*}"}"
    password="${password%"${password##*[![:space:]]}"}"
    local digest
    digest=$(printf '%s' "$password" | iconv -f UTF-8 -t GBK | md5sum | cut -d' ' -f1)
    grep -v '^AdminDigest' "$settings" > "$settings.new" || true
    printf '# initial password chosen\nAdminDigest = %s\nAdminDigest.2052 = %s\n' "$digest" "$digest" >> "$settings.new"
    mv "$settings.new" "$settings"
  fi
  # Workstation mode: after the login Dorvi starts Qelto and ends.
  sed -i 's/^RunAt *=.*/RunAt = 1/' "$settings"
  grep -q '^RunAt' "$settings" || echo 'RunAt = 1' >> "$settings"
  chmod 600 "$settings"
  umask "$saved_umask"
}

# The processes of the workstation program of the run tree.
dorvi_qelto_pids() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    pid=${exe#/proc/}; pid=${pid%/exe}
    [ "$(readlink "$exe" 2>/dev/null)" = "$QELTO_DIR/Qelto" ] && echo "$pid"
  done
  return 0
}

# Starts Dorvi from its folder; QELTO_PID is the launcher's.
dorvi_start() {
  cd "$RUN_DIR"
  # shellcheck disable=SC2086
  ./Dorvi ${DORVI_ARGS:-} &
  QELTO_PID=$!
}

# Waits for the launcher, then for the workstation it started.
dorvi_wait() {
  wait "$QELTO_PID" || true
  QELTO_PID=""
  while [ -n "$(dorvi_qelto_pids)" ]; do sleep 1; done
}
