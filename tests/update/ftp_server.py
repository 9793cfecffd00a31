#!/usr/bin/python3
"""A local FTP server for the update tests.

Serves --root to one user on 127.0.0.1, on a free port that it prints on its first line of
standard output. Every connection appends a line to --log. --layout chooses the folder listing:
"unix" (names at column 56), "short" (the same fields without padding) or "dos" (a Windows
server's listing).
"""
import argparse
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--layout", default="unix", choices=["unix", "short", "dos"])
    a = p.parse_args()

    class Fs(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            if a.layout == "unix":
                yield from AbstractedFS.format_list(self, basedir, listing, ignore_err)
                return
            for name in listing:
                st = os.stat(os.path.join(basedir, name))
                isdir = os.path.isdir(os.path.join(basedir, name))
                t = time.localtime(st.st_mtime)
                if a.layout == "short":
                    kind = "drwxr-xr-x" if isdir else "-rw-r--r--"
                    line = "%s 1 ftp ftp %d %s %s\r\n" % (
                        kind, st.st_size, time.strftime("%b %d %H:%M", t), name)
                else:
                    size = "<DIR>" if isdir else str(st.st_size)
                    line = "%s %s %s\r\n" % (
                        time.strftime("%m-%d-%y  %I:%M%p", t), size.ljust(9), name)
                yield line.encode("utf8", self.cmd_channel.unicode_errors)

    class Handler(FTPHandler):
        def on_connect(self):
            with open(a.log, "a") as f:
                f.write("connect\n")

        def handle_auth_failed(self, msg, password):
            # Noted before the refusal is answered, so that a client never sees it first.
            with open(a.log, "a") as f:
                f.write("login failed\n")
            FTPHandler.handle_auth_failed(self, msg, password)

    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elr")
    Handler.authorizer = auth
    Handler.abstracted_fs = Fs
    Handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
