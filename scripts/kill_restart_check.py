#!/usr/bin/env python3
"""Kills the program outright (SIGKILL) at random moments of a patrol at
start-up, starts it again and checks what it keeps.

The program runs under its own virtual X display (Xvfb -displayfd) in a fresh
data folder, runtime folder and registry folder, against a web server and a
POP3 server on 127.0.0.1 (ports from the kernel). Its settings ask for a
patrol of six web titles (only updated pages) and a mail reception (unread
mails only) at start-up, and to quit afterwards; the documents go as .txt,
.pdb, HTML, JPEG pages and PDF. Each round the pages change and two mails
arrive; the program is started, killed after a random delay (or left to end),
then started again and left to end. After that run:
  - it ended by itself with exit code 0 and Folivant.ini is whole;
  - no temporary file (".fv<pid>-….tmp") is left anywhere;
  - every mail on the server has its document, and every title's document
    holds the current page, whole;
  - every JPEG page decodes and every PDF ends with its trailer.
Mails fetched by a killed run come again (the program stores what it has
received when it closes); the count is printed.

Usage: scripts/kill_restart_check.py [--rounds N] [--max-delay S] [--seed N]
                                     [--keep] [binary]
Needs: xvfb, libjpeg-turbo-progs (djpeg).
"""
import argparse
import glob
import http.server
import os
import random
import re
import shutil
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ap = argparse.ArgumentParser()
ap.add_argument('binary', nargs='?', default=os.path.join(here, 'build', 'folivant'))
ap.add_argument('--rounds', type=int, default=20)
ap.add_argument('--max-delay', type=float, default=9.0)
ap.add_argument('--seed', type=int, default=1)
ap.add_argument('--keep', action='store_true', help='keep the folders for a look afterwards')
args = ap.parse_args()
random.seed(args.seed)
for tool in ('Xvfb', 'djpeg'):
    if not shutil.which(tool):
        sys.exit('missing %s (apt-get install xvfb libjpeg-turbo-progs)' % tool)

base = tempfile.mkdtemp(prefix='folivant-kill-')
# The program is copied, so that a build meanwhile does not pull it away.
binary = os.path.join(base, 'folivant')
shutil.copy2(os.path.realpath(args.binary), binary)
folders = {}
for name in ('data', 'pdb', 'html', 'jpg', 'pdf', 'registry'):
    folders[name] = os.path.join(base, name)
    os.makedirs(folders[name])
runtime = os.path.join(base, 'runtime')
os.makedirs(runtime, mode=0o700)
data = folders['data']
log = open(os.path.join(base, 'program.log'), 'w')

TITLES = 6
state = {'version': 1}


class Web(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_HEAD(self):
        self.do_GET(body=False)

    def do_GET(self, body=True):
        m = re.fullmatch(r'/p(\d+)\.html', self.path)
        if not m:
            self.send_response(404)
            self.end_headers()
            return
        k, v = int(m.group(1)), state['version']
        text = '<html><body><p>page %d version %d</p>\n' % (k, v)
        text += ('line of page %d version %d<br>\n' % (k, v)) * 2000 + '</body></html>\n'
        data = text.encode()
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Last-Modified',
                         time.strftime('%a, %d %b %Y %H:%M:%S GMT', time.gmtime(1700000000 + v * 60)))
        self.end_headers()
        if body:
            self.wfile.write(data)


mails = []      # (UIDL id, a word only its text holds)
fetched = {}    # UIDL id -> how many times RETR gave it
lock = threading.Lock()


def mail_text(uid, word):
    head = 'From: a@example.com\r\nSubject: mail %s\r\nDate: %s\r\nMessage-ID: <%s@example.com>\r\n\r\n' % (
        uid, time.strftime('%a, %d %b %Y %H:%M:%S +0900'), uid)
    return head + 'body %s\r\n' % word + ('filler text %s\r\n' % word) * 200


class Pop3(socketserver.StreamRequestHandler):
    def send(self, line):
        self.wfile.write((line + '\r\n').encode())

    def handle(self):
        with lock:
            box = [(uid, mail_text(uid, word)) for uid, word in mails]
        self.send('+OK ready')
        for raw in self.rfile:
            cmd = raw.decode(errors='replace').strip().split(' ')
            c = cmd[0].upper()
            if c in ('USER', 'PASS', 'NOOP', 'RSET'):
                self.send('+OK')
            elif c == 'CAPA':
                for line in ('+OK', 'USER', 'UIDL', '.'):
                    self.send(line)
            elif c == 'STAT':
                self.send('+OK %d %d' % (len(box), sum(len(t) for _, t in box)))
            elif c in ('LIST', 'UIDL'):
                value = (lambda i: str(len(box[i][1]))) if c == 'LIST' else (lambda i: box[i][0])
                if len(cmd) > 1:
                    self.send('+OK %s %s' % (cmd[1], value(int(cmd[1]) - 1)))
                else:
                    self.send('+OK')
                    for i in range(len(box)):
                        self.send('%d %s' % (i + 1, value(i)))
                    self.send('.')
            elif c == 'RETR':
                uid, text = box[int(cmd[1]) - 1]
                with lock:
                    fetched[uid] = fetched.get(uid, 0) + 1
                self.send('+OK')
                for line in text.split('\r\n')[:-1]:
                    self.send('.' + line if line.startswith('.') else line)
                self.send('.')
            elif c == 'QUIT':
                self.send('+OK bye')
                return
            else:
                self.send('-ERR')


class Pop3Server(socketserver.ThreadingTCPServer):
    daemon_threads = True


web = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Web)
pop = Pop3Server(('127.0.0.1', 0), Pop3)
for server in (web, pop):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def title(name, url):
    fields = [''] * 101
    fields[0], fields[29], fields[30] = name, '1', url
    for day in range(39, 46):
        fields[day] = '1'
    return '\t'.join(fields) + '\t'


copies = ['1', '0', folders['pdb'], '', '1', folders['html']] + [''] * 12 + \
         ['1', folders['jpg'], '', '', '1', folders['pdf']]
lines = ['Version=0.43']
lines += ['Seikei=' + title('T%d' % k, 'http://127.0.0.1:%d/p%d.html' % (web.server_address[1], k))
          for k in range(TITLES)]
lines += ['KidouOption=1\t0\t',
          'WebMailOption=1\t1\t0\t0\t1\t0\t1\t1\t0\t',
          'CheckedWeb=%d\t' % TITLES + '\t'.join('T%d' % k for k in range(TITLES)),
          'NotForPalm=2',
          'MailOption=1\t1\t1\t0\t0\t0\t24\t1\t0\t0\t',
          'mailAccount=test\t127.0.0.1\t%d\tuser\t\t1' % pop.server_address[1],
          'fileCopyDir=' + '\t'.join(copies) + '\t']
with open(os.path.join(data, 'Folivant.ini'), 'wb') as ini:
    ini.write(('\r\n'.join(lines) + '\r\n').encode('cp932'))

display_pipe = subprocess.Popen(['Xvfb', '-displayfd', '1', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
env = dict(os.environ)
env.pop('QT_QPA_PLATFORM', None)
env.update(DISPLAY=':' + display_pipe.stdout.readline().decode().strip(), XDG_RUNTIME_DIR=runtime,
           FOLIVANT_REGISTRY_DIR=folders['registry'])

problems = []


def problem(text):
    print('PROBLEM: ' + text, flush=True)
    problems.append(text)


def start():
    # The data folder is the current directory, not an argument: a first
    # argument holding a "1" (as a temporary folder's name may) asks for the
    # start-up option dialog, which would wait for a user.
    return subprocess.Popen([binary], cwd=data, env=env, stdout=log, stderr=log)


def run_to_end(what):
    p = start()
    try:
        rc = p.wait(timeout=600)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        problem('%s: the program did not end by itself' % what)
        return
    if rc != 0:
        problem('%s: the program ended with code %d' % (what, rc))


def check(r):
    ini = open(os.path.join(data, 'Folivant.ini'), 'rb').read()
    if b'Seikei=' not in ini or not ini.endswith(b'\r\n'):
        problem('round %d: Folivant.ini is not whole' % r)
    if os.path.exists(os.path.join(data, 'Folivant.ini.broken')):
        problem('round %d: Folivant.ini.broken' % r)
    for root, _, files in os.walk(base):
        for f in files:
            if f.startswith('.fv') and f.endswith('.tmp'):
                problem('round %d: temporary file left: %s' % (r, os.path.join(root, f)))
    texts = [open(f, 'rb').read() for f in glob.glob(os.path.join(data, 'USER', '*.txt'))]
    for uid, word in mails:
        if not any(('body ' + word).encode() in t for t in texts):
            problem('round %d: mail %s has no document' % (r, uid))
    for k in range(TITLES):
        docs = glob.glob(os.path.join(data, 'USER', 'T%d*.txt' % k))
        if not docs:
            problem('round %d: title T%d has no document' % (r, k))
            continue
        text = open(max(docs, key=os.path.getmtime), 'rb').read()
        line = b'line of page %d version %d' % (k, state['version'])
        if text.count(line) != 2000:
            problem('round %d: the document of T%d holds %d of 2000 lines of the current page' %
                    (r, k, text.count(line)))
    for f in glob.glob(os.path.join(folders['jpg'], '**', '*.jpg'), recursive=True):
        if subprocess.run(['djpeg', f], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            problem('round %d: JPEG page does not decode: %s' % (r, f))
    for f in glob.glob(os.path.join(folders['pdf'], '*.pdf')):
        data_pdf = open(f, 'rb').read()
        if not data_pdf.startswith(b'%PDF') or b'%%EOF' not in data_pdf[-64:]:
            problem('round %d: PDF not whole: %s' % (r, f))


def add_mails(n):
    with lock:
        for _ in range(n):
            k = len(mails) + 1
            mails.append(('UID%05d' % k, 'WORD%05dX' % k))


try:
    add_mails(3)
    run_to_end('first run')
    check(-1)
    for r in range(args.rounds):
        state['version'] += 1
        add_mails(2)
        delay = random.uniform(0.2, args.max_delay)
        p = start()
        time.sleep(delay)
        killed = p.poll() is None
        if killed:
            p.send_signal(signal.SIGKILL)
            p.wait()
        run_to_end('round %d' % r)
        check(r)
        with lock:
            again = sum(1 for n in fetched.values() if n > 1)
        print('round %d: %s after %.2f s; mails fetched more than once so far: %d' %
              (r, 'killed' if killed else 'ended by itself', delay, again), flush=True)
finally:
    display_pipe.kill()
    if args.keep:
        print('folders kept in ' + base)
    else:
        shutil.rmtree(base, ignore_errors=True)
print('%d problem(s)' % len(problems))
sys.exit(1 if problems else 0)
