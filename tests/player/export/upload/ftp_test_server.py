#!/usr/bin/env python3
"""A real FTP server on 127.0.0.1 for the upload tests (pyftpdlib).

Prints "PORT <n>" on standard output once it listens, then serves until
killed. Modes:
  normal     a user with write rights in ROOT, a two-line greeting
  silent     accepts connections and never says anything
  drop       closes the control connection after DROP_AFTER bytes of a STOR
  nodata     never opens the data connection after PORT (a firewall)
"""
import argparse
import socket
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="tester")
parser.add_argument("--password", default="s3cret")
parser.add_argument("--mode", default="normal")
parser.add_argument("--drop-after", type=int, default=20000)
args = parser.parse_args()

if args.mode == "silent":
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(5)
    print("PORT %d" % server.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = server.accept()
        held.append(conn)

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import DTPHandler, FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print("NOPYFTPDLIB", flush=True)
    sys.exit(3)


class DroppingDTP(DTPHandler):
    received = 0

    def handle_read(self):
        DTPHandler.handle_read(self)
        DroppingDTP.received = self.tot_bytes_received
        if self.tot_bytes_received >= args.drop_after:
            # The server goes away in the middle of the file.
            self.cmd_channel.close()
            self.close()

    # pyftpdlib calls handle_read_event directly.
    handle_read_event = handle_read


class Handler(FTPHandler):
    # Over 75 characters: pyftpdlib sends it as a multi-line reply
    # ("220-..." then "220 ").
    banner = "Tracklens upload test server on the loopback address, for the claim-form upload tests"
    permit_foreign_addresses = False

    def ftp_PORT(self, line):
        if args.mode == "nodata":
            self.respond("200 PORT command successful.")
            return
        return FTPHandler.ftp_PORT(self, line)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
Handler.authorizer = authorizer
if args.mode == "drop":
    Handler.dtp_handler = DroppingDTP
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.address[1], flush=True)
server.serve_forever(handle_exit=True)
