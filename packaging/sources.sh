# The source tree's files, for the packages: in a git checkout its tracked
# files; in a tree without git (the sources a package carries, a release's
# tarball) every file but what a build adds, the folders .gitignore names.
# Sourced by the packaging scripts after they set $root.

# The files, relative to $root, each ended by a NUL.
SourceFiles() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z)
  else
    (cd "$root" && find . \( -path ./.git -o -path ./build -o -path './build-*' \
        -o -path ./tests/dos/dosbox-x/node_modules -o -path ./tests/dos/dosbox-x/install.log \) -prune \
        -o \( -type f -o -type l \) -print0 | sed -z 's|^\./||' | LC_ALL=C sort -z)
  fi
}

# The sources' date, as seconds since 1970: the last commit's, or without
# git the newest file's.
SourceDate() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" log -1 --format=%ct
  else
    SourceFiles | (cd "$root" && xargs -0 stat -c %Y) | sort -n | tail -n 1
  fi
}
