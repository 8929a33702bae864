#!/bin/sh
# fixed-layout.sh PROGRAM [ARGS...]: runs PROGRAM, and everything it starts,
# with the kernel's address-space randomization off where the system lets a
# process ask for that (a container may refuse: then as it is).
#
# Why, for Wine: Debian's Wine has no preloader. Its loader sits at the fixed
# address 0x7d000000, and the kernel starts a randomized heap anywhere in the
# 1 GiB above it. Now and then that heap covers 0x7ffe0000, the page where
# every Wine process must map the shared user data, and the process dies at
# its start ("failed to map the shared user data: c0000018", an error that
# WINEDEBUG=-all hides). A test program then ends with exit code 1 and no
# output, and a program that started it sees ERROR_INTERNAL_ERROR (1359).
# Seen twice in about 5,500 starts of a process on an 8-core machine.
# Without randomization, the heap starts right after the loader, 47 MiB below
# that page.
arch=$(uname -m)
if setarch "$arch" -R true 2>/dev/null; then
  exec setarch "$arch" -R "$@"
fi
exec "$@"
