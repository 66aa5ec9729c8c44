#!/usr/bin/python3
"""A real SMTP server on loopback for the alarm mail tests (aiosmtpd).

    smtp_server.py OUTDIR [--user U --password P] [--cert CERT --key KEY] [--silent]

Listens on 127.0.0.1 on a free port and prints "PORT <n>" when it is ready. It offers
AUTH LOGIN (also without TLS) and checks user and password when they are given; a
session that does not authenticate may still send. With --cert and --key it offers
STARTTLS. With --silent it accepts connections and never answers (a dead server).

Every message received is written to OUTDIR/<n>/ (n = 1, 2, ...), read back with
Python's own mail parser so that the test compares against an independent reader:
  raw.eml          the message as received
  envelope.txt     "mail_from: ...", "rcpt_to: ..." (one line each), "user: ..."
                   (empty when the session did not authenticate), "tls: 0|1"
  headers.txt      "Name: value" for every header, RFC 2047 words decoded
  body.txt         the text/plain part, decoded, UTF-8, lines ended with LF
  attachment-<i>.name / .type / .bin   each attachment: file name, content type,
                   the decoded bytes
Every AUTH attempt is appended to OUTDIR/auth.txt as "<user> ok" or "<user> refused".
"""
import argparse
import asyncio
import email
import email.policy
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        folder = os.path.join(self.outdir, str(self.count))
        partial = folder + ".part"
        os.makedirs(partial)
        raw = envelope.original_content or envelope.content
        with open(os.path.join(partial, "raw.eml"), "wb") as f:
            f.write(raw)
        user = ""
        data = getattr(session, "auth_data", None)
        if isinstance(data, LoginPassword):
            user = data.login.decode("utf-8", "replace")
        with open(os.path.join(partial, "envelope.txt"), "w", encoding="utf-8") as f:
            f.write("mail_from: %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                f.write("rcpt_to: %s\n" % rcpt)
            f.write("user: %s\n" % user)
            f.write("tls: %d\n" % (1 if session.ssl is not None else 0))
        message = email.message_from_bytes(raw, policy=email.policy.default)
        with open(os.path.join(partial, "headers.txt"), "w", encoding="utf-8") as f:
            for name, value in message.items():
                f.write("%s: %s\n" % (name, str(value)))
        body = message.get_body(preferencelist=("plain",))
        with open(os.path.join(partial, "body.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(body.get_content() if body is not None else "")
        for i, part in enumerate(message.iter_attachments(), start=1):
            base = os.path.join(partial, "attachment-%d" % i)
            with open(base + ".name", "w", encoding="utf-8") as f:
                f.write(part.get_filename() or "")
            with open(base + ".type", "w", encoding="utf-8") as f:
                f.write(part.get_content_type())
            with open(base + ".bin", "wb") as f:
                f.write(part.get_payload(decode=True))
        os.rename(partial, folder)
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        user = auth_data.login.decode("utf-8", "replace")
        ok = args.user is not None and auth_data.login == args.user.encode() and \
            auth_data.password == (args.password or "").encode()
        with open(os.path.join(args.outdir, "auth.txt"), "a", encoding="utf-8") as f:
            f.write("%s %s\n" % (user, "ok" if ok else "refused"))
        if not ok:
            # Not handled here: the server answers 535 itself.
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, handled=True, auth_data=auth_data)

    tls_context = None
    if args.cert:
        import ssl
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.cert, args.key)

    recorder = Recorder(args.outdir)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    if args.silent:
        async def hold(reader, writer):
            await asyncio.sleep(3600)
        server = loop.run_until_complete(asyncio.start_server(hold, "127.0.0.1", 0))
    else:
        def factory():
            return SMTP(recorder, hostname="corv-test-smtp", tls_context=tls_context,
                        require_starttls=False, auth_require_tls=False,
                        authenticator=authenticate, auth_exclude_mechanism=["PLAIN"])
        server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    try:
        loop.run_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
