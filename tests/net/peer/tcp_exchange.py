#!/usr/bin/env python3
"""Two q47host processes exchange large messages over TCP in both directions
at once (tcp_exchange.q47script): each host's script thread sends the other
COUNT messages of SMALL bytes and then COUNT of LARGE bytes, which the
other's main state reads with the guide's handler, however the bytes come
cut. Every message must arrive whole, once, in order, and every
writeComplete must answer true. A write gives up once its peer has taken
nothing for the resend timeout, RESEND milliseconds (5000 by default): a
sanitizer build's handler may take longer than that to read one 16 MB
message on a busy machine, while the other host's write waits.
Usage: tcp_exchange.py <q47host> [count small large [resend]]."""
import os
import subprocess
import sys
import threading

here = os.path.dirname(os.path.abspath(__file__))


def fail(message, outputs=()):
    print('FAIL: ' + message)
    for output in outputs:
        print(output)
    sys.exit(1)


def main():
    host = sys.argv[1]
    sizes = ' '.join(sys.argv[2:5]) if len(sys.argv) > 4 else '10 1000000 16000000'
    resend = sys.argv[5] if len(sys.argv) > 5 else '5000'
    count = int(sizes.split()[0])
    hosts = [subprocess.Popen([host, 'tcp_exchange.q47script', sizes + ' ' + resend], cwd=here, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=None, text=True)
             for _ in range(2)]
    lines = [[], []]
    try:
        ports = []
        for process in hosts:
            first = process.stdout.readline().strip()
            if not first.startswith('PORT '):
                fail('a host said %r' % first)
            ports.append(first.split()[1])
        for process, port in zip(hosts, reversed(ports)):
            process.stdin.write(port + '\n')
            process.stdin.flush()

        def collect(index):
            for line in hosts[index].stdout:
                lines[index].append(line.strip())
                if line.startswith('received'):
                    finished[index].set()

        finished = [threading.Event(), threading.Event()]
        readers = [threading.Thread(target=collect, args=(i,), daemon=True) for i in range(2)]
        for reader in readers:
            reader.start()
        for event in finished:
            if not event.wait(600):
                fail('a host did not finish', ['\n'.join(output) for output in lines])
        for process in hosts:
            process.stdin.write('\n')
            process.stdin.flush()
        for process, reader in zip(hosts, readers):
            process.wait(60)
            reader.join(60)
    finally:
        for process in hosts:
            if process.poll() is None:
                process.kill()
                process.wait()
    outputs = ['\n'.join(output) for output in lines]
    for output in lines:
        if 'sent %d of %d whole' % (2 * count, 2 * count) not in output:
            fail('a sender found a message not whole', outputs)
        if 'received %d of %d, broken 0' % (2 * count, 2 * count) not in output:
            fail('a host did not read every message whole', outputs)
        if 'done' not in output:
            fail('a host did not end', outputs)
    print('both hosts sent and read %d messages of %s bytes and %d of %s, every one whole'
          % (count, sizes.split()[1], count, sizes.split()[2]))


main()
