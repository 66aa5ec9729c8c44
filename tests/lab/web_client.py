#!/usr/bin/env python3
"""A small HTTP client for the web server's lab test, speaking raw HTTP/1.1 over sockets
so that request paths go out exactly as written (curl and browsers tidy "..").

  web_client.py status HOST PORT METHOD PATH [BODY_LENGTH [ANNOUNCED_LENGTH]]
      one request; prints the status code (0 when the connection closed without answer)
  web_client.py statuses HOST PORT PATH...
      a GET per path; prints "PATH STATUS" per line (paths given as Python escapes, so
      that NUL bytes and backslashes can be written)
  web_client.py slow HOST PORT COUNT HOLD_SECONDS
      opens COUNT connections that send half a request line and then nothing; prints how
      many the server accepted, then, after HOLD_SECONDS, how many it has closed
"""
import socket
import sys
import time


def request(host, port, method, path, body=b"", announced=None, timeout=10.0):
    with socket.create_connection((host, port), timeout=timeout) as s:
        head = f"{method} ".encode() + path + b" HTTP/1.1\r\nHost: lab\r\nConnection: close\r\n"
        if method == "POST":
            length = len(body) if announced is None else announced
            head += b"Content-Type: application/x-www-form-urlencoded\r\n"
            head += f"Content-Length: {length}\r\n".encode()
        s.sendall(head + b"\r\n")
        if body:
            try:
                s.sendall(body)
            except OSError:
                pass  # the server may answer and close before the body is read
        answer = b""
        while True:
            try:
                chunk = s.recv(65536)
            except OSError:
                break
            if not chunk:
                break
            answer += chunk
    if not answer.startswith(b"HTTP/"):
        return 0, answer
    return int(answer.split(b" ", 2)[1]), answer


def slow(host, port, count, hold):
    held = []
    for _ in range(count):
        try:
            s = socket.create_connection((host, port), timeout=2.0)
            s.sendall(b"GET /index.htm HT")
            held.append(s)
        except OSError:
            pass
    time.sleep(0.5)
    accepted = 0
    for s in held:
        s.setblocking(False)
        try:
            data = s.recv(1)
            if data or data == b"":
                continue  # answered or closed at once: refused
        except BlockingIOError:
            accepted += 1  # still open, waiting
        except OSError:
            pass
    print(f"accepted {accepted} of {count}", flush=True)
    time.sleep(hold)
    closed = 0
    for s in held:
        s.setblocking(False)
        try:
            if s.recv(1) == b"":
                closed += 1
        except BlockingIOError:
            pass
        except OSError:
            closed += 1
        s.close()
    print(f"closed {closed} of {len(held)}", flush=True)


def main():
    mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if mode == "status":
        method, path = sys.argv[4], sys.argv[5].encode()
        body = b"x" * int(sys.argv[6]) if len(sys.argv) > 6 else b""
        announced = int(sys.argv[7]) if len(sys.argv) > 7 else None
        print(request(host, port, method, path, body, announced)[0])
    elif mode == "statuses":
        for text in sys.argv[4:]:
            path = text.encode().decode("unicode_escape").encode("latin-1")
            print(text, request(host, port, "GET", path)[0], flush=True)
    elif mode == "slow":
        slow(host, port, int(sys.argv[4]), float(sys.argv[5]))
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
