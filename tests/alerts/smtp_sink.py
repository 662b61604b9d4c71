"""A loopback SMTP server for the alert tests (Debian's python3-aiosmtpd).

usage: smtp_sink.py PORT FOLDER USER PASSWORD

Logging in with USER and PASSWORD is required, without TLS. Each message taken is written, decoded by Python's
own mail parser, to FOLDER/<n>.txt: header lines "name: value" (mail from, rcpt to, date, message-id, from, to,
subject), a blank line, then the body. Runs until it is terminated.
"""

import email
import email.policy
import logging
import os
import signal
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

# The tests log in without TLS on purpose: the warnings about it are noise here.
warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.ERROR)

port, folder, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
          and auth_data.password.decode() == password)
    return AuthResult(success=ok, handled=False)


class Writer:
    taken = 0

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        lines = ["mail from: " + envelope.mail_from, "rcpt to: " + ",".join(envelope.rcpt_tos)]
        for name in ("date", "message-id", "from", "to", "subject"):
            lines.append(name + ": " + str(message[name] or ""))
        text = "\n".join(lines) + "\n\n" + message.get_content()
        Writer.taken += 1
        part = os.path.join(folder, "%d.part" % Writer.taken)
        with open(part, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(part, os.path.join(folder, "%d.txt" % Writer.taken))
        return "250 OK"


# Blocked before the server's thread starts, so that only sigwait below takes them.
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
controller = Controller(Writer(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                        auth_required=True, auth_require_tls=False)
controller.start()
signal.sigwait([signal.SIGTERM, signal.SIGINT])
controller.stop()
