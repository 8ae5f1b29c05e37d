#!/usr/bin/env python3
# The processor time of each test of a built tree, and its wall time: every process a test starts, orphans
# too (a browser's helpers, a private X server), counted in a cpuacct cgroup of the test's own, PARALLEL tests
# at once, the costliest first. Needs root and the cgroup v1 cpuacct hierarchy (/sys/fs/cgroup/cpuacct).
#   test_cpu.py BUILD-DIR PARALLEL [PART-OF-A-NAME]     e.g. test_cpu.py build 6 web_
import json, os, subprocess, sys, time, concurrent.futures as cf
CPUACCT = '/sys/fs/cgroup/cpuacct'
if not os.access(CPUACCT, os.W_OK): sys.exit(f'test_cpu: no writable {CPUACCT} (root and cgroup v1 cpuacct needed)')
build = sys.argv[1]; P = int(sys.argv[2]); pat = sys.argv[3] if len(sys.argv) > 3 else None
info = json.loads(subprocess.check_output(['ctest', '--show-only=json-v1'], cwd=build))
tests = []
for t in info['tests']:
    if pat and pat not in t['name']: continue
    env = dict(os.environ); wd = build; cost = 0
    for p in t.get('properties', []):
        if p['name'] == 'ENVIRONMENT':
            for kv in p['value']: k, v = kv.split('=', 1); env[k] = v
        if p['name'] == 'WORKING_DIRECTORY': wd = p['value']
        if p['name'] == 'COST': cost = float(p['value'])
    tests.append((cost, t['name'], t['command'], wd, env))
tests.sort(key=lambda x: -x[0])
def run(t):
    cost, name, cmd, wd, env = t
    st = time.time()
    g = f'{CPUACCT}/ri3t-{os.getpid()}-{abs(hash(name))}'
    os.makedirs(g, exist_ok=True)
    def join():
        open(f'{g}/cgroup.procs', 'w').write(str(os.getpid()))
    p = subprocess.Popen(cmd, cwd=wd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=join)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.time() - st
    time.sleep(0.3)
    cpu = int(open(f'{g}/cpuacct.usage').read()) / 1e9
    for left in open(f'{g}/cgroup.procs').read().split():
        try: open(f'{CPUACCT}/cgroup.procs', 'w').write(left)
        except OSError: pass
    try: os.rmdir(g)
    except OSError: pass
    return name, cpu, wall, status
res = []
with cf.ThreadPoolExecutor(P) as ex:
    for r in ex.map(run, tests): res.append(r)
res.sort(key=lambda r: -r[1])
tot = sum(r[1] for r in res)
for name, cpu, wall, st in res:
    print(f"{cpu:8.1f} {wall:8.1f} {'ok' if st == 0 else 'FAIL'} {name}")
print(f"total cpu {tot:.1f} s over {len(res)} tests")
