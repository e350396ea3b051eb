#!/usr/bin/env python3
"""pySerial as a client of regsim, asking for the modem lines the way its
poll_modem option does: every read of a modem line older than 0.3 s sends an
empty NOTIFY-MODEMSTATE and waits (up to 3 s) for the answer.

    modem_state_pyserial_client.py PORT

Prints one line per read: "cd 0|1 SECONDS".
"""
import sys
import time

import serial

port = serial.serial_for_url("rfc2217://127.0.0.1:%s?poll_modem" % sys.argv[1], timeout=1)
for _ in range(3):
    time.sleep(0.4)  # the last report goes stale: the next read polls
    start = time.monotonic()
    cd = port.cd
    print("cd %d %.3f" % (1 if cd else 0, time.monotonic() - start), flush=True)
port.close()
