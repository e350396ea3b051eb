#!/usr/bin/env python3
"""pySerial's RFC 2217 server (serial.rfc2217.PortManager) over a
pseudo-terminal pair, for the network serial port's interop test.

Prints "PORT n" once listening on 127.0.0.1, then serves one connection:
line data from the client goes into the pseudo-terminal, and whatever comes
out of its far end is sent straight back, so the client reads its own bytes
after a round trip through pySerial. Reports on stdout, one line each:
  "settings BAUD BYTESIZE PARITY STOPBITS" whenever the line settings change
  "data HEX" for the line data received from the client
Client data "!cd0" / "!cd1" turns the carrier off / on (not echoed).
Ends when the client goes away, or after 20 seconds without traffic.
"""
import os
import select
import socket
import sys
import tty

import serial
import serial.rfc2217


class PtyLine(serial.Serial):
    """A pseudo-terminal has no modem lines and (on recent kernels) takes no
    7-bit framing: the settings are only recorded, the lines stand in."""
    carrier = True

    def _reconfigure_port(self, force_update=False):
        pass

    def _update_dtr_state(self):
        pass

    def _update_rts_state(self):
        pass

    def _update_break_state(self):
        pass

    @property
    def cd(self):
        return PtyLine.carrier

    @property
    def cts(self):
        return True

    @property
    def dsr(self):
        return True

    @property
    def ri(self):
        return False


class Connection:
    def __init__(self, sock):
        self.sock = sock

    def write(self, data):
        self.sock.sendall(data)


def main():
    master, slave = os.openpty()
    tty.setraw(slave)
    tty.setraw(master)
    line = PtyLine(os.ttyname(slave), timeout=0)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print("PORT", server.getsockname()[1], flush=True)
    server.settimeout(20)
    conn, _ = server.accept()
    manager = serial.rfc2217.PortManager(line, Connection(conn))
    settings = None
    while True:
        ready, _, _ = select.select([conn, master, line.fileno()], [], [], 20)
        if not ready:
            break
        if conn in ready:
            wire = conn.recv(4096)
            if not wire:
                break
            payload = b"".join(manager.filter(wire))
            now = (line.baudrate, line.bytesize, line.parity, line.stopbits)
            if now != settings:
                settings = now
                print("settings", *now, flush=True)
            if payload:
                print("data", payload.hex(), flush=True)
                if payload in (b"!cd0", b"!cd1"):
                    PtyLine.carrier = payload == b"!cd1"
                    manager.check_modem_lines()
                else:
                    line.write(payload)
        if master in ready:
            os.write(master, os.read(master, 4096))  # the far end sends it all back
        if line.fileno() in ready:
            data = line.read(4096)
            if data:
                conn.sendall(b"".join(manager.escape(data)))
    conn.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
