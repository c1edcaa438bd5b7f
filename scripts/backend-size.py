#!/usr/bin/env python3
"""Line counts and the longest function of each backend, as a Markdown table.

scripts/backend-size.py [ROOT] [-v]: ROOT is the checkout (default: here);
-v lists the eight longest functions of each backend as well; --check prints
nothing but what is over the limits (a function of more than 40 lines, a
file of more than 350) and fails if anything is. A function is measured
from the first line of its head to its closing brace."""
import re, sys, pathlib

def strip(src):
    # Comments and string/char literals out, newlines kept.
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            j = src.find('\n', i); j = n if j < 0 else j; i = j; continue
        if src.startswith('/*', i):
            j = src.find('*/', i + 2); j = n if j < 0 else j + 2
            out.append('\n' * src.count('\n', i, j)); i = j; continue
        m = re.match(r'R"([^(]*)\(', src[i:i+20]) if c == 'R' else None
        if m:
            end = ')' + m.group(1) + '"'; j = src.find(end, i + m.end()); j = n if j < 0 else j + len(end)
            out.append('""' + '\n' * src.count('\n', i, j)); i = j; continue
        if c in '"\'':
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == '\\' else 1
            out.append(c + c); i = j + 1; continue
        out.append(c); i += 1
    return ''.join(out)

def functions(path):
    # Preprocessor lines out too, so that an include is never read as the
    # head of a function.
    text = re.sub(r'(?m)^[ \t]*#.*$', '', strip(path.read_text()))
    depth, fn_depth, start, head, res = 0, None, 0, '', []
    line = 1; head_line = 1
    for c in text:
        if c == '\n': line += 1
        if fn_depth is None:
            if c in ';}':
                head = ''; 
            if c == '{':
                h = head.strip()
                is_fn = ')' in h and not re.match(r'^(if|for|while|switch|catch)\b', h) \
                    and not re.search(r'\b(class|struct|namespace|enum|union)\b[^()]*$', h) and not h.endswith('=')
                if is_fn:
                    fn_depth, start = depth, head_line
                    name = re.sub(r'\s+', ' ', h)
                head = ''
            elif c not in ';}':
                if not head.strip() and not c.isspace(): head_line = line
                head += c
                # An access label ends what came before it.
                if c == ':' and re.search(r'\b(public|private|protected)\s*:$', head) and not head.endswith('::'):
                    head = ''
        if c == '{': depth += 1
        elif c == '}':
            depth -= 1
            if fn_depth is not None and depth == fn_depth:
                res.append((line - start + 1, name[:90], start)); fn_depth = None; head = ''
    return res

MAX_FUNCTION, MAX_FILE = 40, 350
args = [a for a in sys.argv[1:] if not a.startswith('-')]
root = pathlib.Path(args[0] if args else '.')
if '--check' in sys.argv:
    over = []
    for b in ('gtk', 'win32', 'sim'):
        for p in sorted(p for p in (root / 'platform' / b).rglob('*') if p.suffix in ('.cpp', '.h')):
            name = p.relative_to(root)
            lines = sum(1 for _ in p.open())
            if lines > MAX_FILE: over.append(f"{name}: {lines} lines (at most {MAX_FILE})")
            for length, head, start in functions(p):
                if length > MAX_FUNCTION:
                    over.append(f"{name}:{start}: {head}: {length} lines (at most {MAX_FUNCTION})")
    print('\n'.join(over) if over else 'every backend file and function within the limits')
    sys.exit(1 if over else 0)
print(f"| backend | files | lines | longest file | longest function |")
print(f"|---|---|---|---|---|")
for b in ('gtk', 'win32', 'sim'):
    files = sorted(p for p in (root / 'platform' / b).rglob('*') if p.suffix in ('.cpp', '.h'))
    counts = [(sum(1 for _ in p.open()), p) for p in files]
    total = sum(c for c, _ in counts)
    big = max(counts)
    fns = [(l, f'{p.relative_to(root / "platform" / b)}: {n}') for p in files for l, n, s in functions(p)]
    lf = max(fns)
    print(f"| {b} | {len(files)} | {total} | {big[1].relative_to(root / 'platform' / b)} ({big[0]}) | {lf[1]} ({lf[0]}) |")
if '-v' in sys.argv:
    for b in ('gtk', 'win32', 'sim'):
        files = sorted(p for p in (root / 'platform' / b).rglob('*') if p.suffix in ('.cpp', '.h'))
        fns = sorted(((l, f'{p.relative_to(root)}:{s}: {n}') for p in files for l, n, s in functions(p)), reverse=True)
        for l, n in fns[:8]: print(b, l, n)
