#!/usr/bin/env python3
"""Compares the output of two builds byte for byte, to show that a change of the
code left every effect's result as it was.

    scripts/compare-builds.py OLD NEW [--work DIR] [--jobs N] [--effects NAME,...]

OLD and NEW are build trees or install folders, each with bin/filterhost, lib/
and plugin/KivoStack.8bf; each runs with its own lib/ (a copied build tree's
programs would otherwise load the libraries of the tree they were built in). For every effect that NEW's `filterhost effects` lists, at
its defaults and at a few settings taken from the listing's bounds, on the
bundled photo and on a 4000 x 3000 photo tiled from it, both builds write
- the final output of --stack-text, written as TIFF, at KIVO_THREADS=1 and at
  every thread;
- the dialog's preview after Load Stack, at the opening zoom and one step in,
  through a script, at both thread counts;
and every pair of files must be equal. The files that differ are listed with the
command that made them; the exit status is 1 when any differ or a run failed.
"""
import argparse
import concurrent.futures
import difflib
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngfile import read_rgb, write_rows  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PHOTO = os.path.join(SOURCE, 'samples', 'astronaut.png')
LOAD_STACK_BUTTON, ZOOM_IN_BUTTON, CANCEL = 1084, 1000, 2
AREA_STEPS = {'mid': 4000, 'high': 60000}  # filter-area parameters, divided by their rank


def parse_listing(text):
    """[(effect, [(codec, letters or None, (low, high) or None)], default values or [])]."""
    effects = []
    for line in text.splitlines():
        head = re.match(r'^(\S.*?)\s+\[[^\]]+\]$', line)
        if head:
            effects.append((head.group(1), [], []))
            continue
        field = re.match(r'^\s+(\S+)\s+(.*)$', line)
        if not field or not effects:
            continue
        name, rest = field.groups()
        if name == 'settings':
            if rest.strip() != 'none':
                effects[-1][2].extend(rest.strip().rstrip(';').split(','))
            continue
        codec = rest.split()[0]
        bounds = re.search(r'\(([^()]*)\)\s*$', rest)
        inside = bounds.group(1) if bounds else ''
        letters = re.findall(r'(?:^|, )([a-z])=', inside) if codec == 'byte' else None
        span = re.match(r'([-\d.]+) \.\.\. ([^,]+)', inside)
        effects[-1][1].append((codec, letters, (span.group(1), span.group(2)) if span else None))
    return effects


def number_at(span, step, rank):
    low, high = span
    if high.startswith('filter area'):
        return str(AREA_STEPS[step] // rank)
    low, high = float(low), float(high)
    value = high if step == 'high' else (low + high) / 2
    return str(int(value)) if value == int(value) else str(value)


def variants(params, defaults):
    """(label, values): the defaults, every number mid-range, every number at its top,
    and then, while any byte parameter has letters left, one more with each such
    parameter at its next other letter and the numbers mid-range."""
    if not defaults:
        return [('default', [])]

    def numbers(step):
        values, rank = list(defaults), 0
        for index, (codec, _, span) in enumerate(params):
            if span:
                rank += 1
                values[index] = number_at(span, step, rank)
        return values

    chosen = [('default', list(defaults)), ('mid', numbers('mid')), ('high', numbers('high'))]
    others = [[str(ord(letter)) for letter in letters or [] if str(ord(letter)) != defaults[index]]
              for index, (codec, letters, _) in enumerate(params)]
    for turn in range(max(len(o) for o in others)):
        values = numbers('mid')
        for index, choices in enumerate(others):
            if turn < len(choices):
                values[index] = choices[turn]
        chosen.append(('letters%d' % (turn + 1), values))
    return chosen


def tiled_photo(path, width=4000, height=3000):
    tile_width, tile_height, rows = read_rgb(PHOTO)
    repeat = -(-width // tile_width)
    write_rows(path, width, height, ((rows[y % tile_height] * repeat)[:width * 3] for y in range(height)), level=1)


def run(command, env):
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def jobs_for(builds, effect, label, values, photo, work):
    """(key, command, environment, expected status, outputs) of every run on one photo;
    the key is the same for both builds but for its first word."""
    text = effect + ''.join(',' + v for v in values) + ';'
    safe = re.sub(r'[^A-Za-z0-9=]+', '_', effect + '_' + label)
    photo_name, photo_path = photo
    for threads in ('1', 'all'):
        for side, build in builds.items():
            env = environment(build, threads)
            folder = os.path.join(work, side, threads, safe)
            os.makedirs(folder, exist_ok=True)
            # TIFF: its encoder is libtiff's in both builds, where our PNG writer's
            # compressed bytes may differ between builds with the same pixels.
            out = os.path.join(folder, photo_name + '.tif')
            yield (side, threads, text, 'final ' + photo_name), [
                build['host'], 'run', '--plugin', build['plugin'], '--stack-text', text, photo_path, out], env, 0, [out]
            stack_file = os.path.join(folder, 'effect.stk')
            with open(stack_file, 'w') as f:
                f.write('1:' + text)
            shots = [os.path.join(folder, '%s-preview-%s.png' % (photo_name, zoom)) for zoom in ('open', 'in')]
            script = os.path.join(folder, photo_name + '-preview.txt')
            with open(script, 'w') as f:
                f.write('window stack\nfile %s\nclick %d\nwindow main\nwait 1000\npng preview %s\n'
                        'click %d\nwait 1000\npng preview %s\nclick %d\n'
                        % (stack_file, LOAD_STACK_BUTTON, shots[0], ZOOM_IN_BUTTON, shots[1], CANCEL))
            yield (side, threads, text, 'preview ' + photo_name), [
                build['host'], 'run', '--plugin', build['plugin'], '--script', script, photo_path,
                os.path.join(folder, photo_name + '-unused.png')], env, 8, shots


def build_of(folder):
    build = {'host': os.path.join(folder, 'bin', 'filterhost'),
             'plugin': os.path.join(folder, 'plugin', 'KivoStack.8bf'),
             'lib': os.path.join(folder, 'lib')}
    for path in build.values():
        if not os.path.exists(path):
            sys.exit('compare-builds: no %s' % path)
    return build


def environment(build, threads):
    """The build's own libraries before those its run path names (a build tree's, which
    moves on with the tree), and the thread count."""
    env = dict(os.environ, LD_LIBRARY_PATH=build['lib'])
    if threads == 'all':
        env.pop('KIVO_THREADS', None)
    else:
        env['KIVO_THREADS'] = threads
    return env


def main():
    parser = argparse.ArgumentParser(description='Compares the output of two builds byte for byte.')
    parser.add_argument('old')
    parser.add_argument('new')
    parser.add_argument('--work', help='folder for the outputs (default: a new temporary one)')
    parser.add_argument('--jobs', type=int, default=4, help='runs at a time (default 4)')
    parser.add_argument('--effects', help='only these effects, comma-separated')
    args = parser.parse_args()
    builds = {'old': build_of(args.old), 'new': build_of(args.new)}
    work = args.work or tempfile.mkdtemp(prefix='compare-builds-')
    os.makedirs(work, exist_ok=True)
    big = os.path.join(work, 'tiled-4000x3000.png')
    if not os.path.exists(big):
        tiled_photo(big)
    photos = [('astronaut', PHOTO), ('tiled', big)]

    listing = {}
    for side, build in builds.items():
        status, text = run([build['host'], 'effects', '--plugin', build['plugin']], environment(build, 'all'))
        if status != 0:
            sys.exit('compare-builds: %s effects failed:\n%s' % (side, text))
        listing[side] = text
    if listing['old'] != listing['new']:
        print('the effects listings differ (the comparison takes the new one):')
        print(''.join(difflib.unified_diff(listing['old'].splitlines(True), listing['new'].splitlines(True), 'old', 'new')))
    effects = parse_listing(listing['new'])
    if args.effects:
        wanted = set(args.effects.split(','))
        effects = [e for e in effects if e[0] in wanted]

    # Every run on the bundled photo before those on the large one: a run cut short
    # has compared the most settings.
    jobs = [job for photo in photos for effect, params, defaults in effects
            for label, values in variants(params, defaults) for job in jobs_for(builds, effect, label, values, photo, work)]
    failures, runs, differences, compared = [], {}, 0, 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for job, (status, output) in zip(jobs, pool.map(lambda j: run(j[1], j[2]), jobs)):
            key, command, env, expected, outputs = job
            shown = ' '.join(['%s=%s' % (k, env[k]) for k in ('KIVO_THREADS', 'LD_LIBRARY_PATH') if k in env]
                             + ["'%s'" % word if ' ' in word or ';' in word else word for word in command])
            runs[key] = (shown, outputs)
            if status != expected:
                failures.append('%s: exit %d, expected %d: %s\n%s' % (key, status, expected, shown, output))
            if key[0] != 'new':
                continue
            old_command, old_outputs = runs[('old',) + key[1:]]
            for old, new in zip(old_outputs, outputs):
                compared += 1
                if not (os.path.exists(old) and os.path.exists(new) and open(old, 'rb').read() == open(new, 'rb').read()):
                    differences += 1
                    print('DIFFERENT (%s, KIVO_THREADS=%s): %s %s\n  old: %s\n  new: %s'
                          % (key[3], key[1], old, new, old_command, shown), flush=True)
            if compared % 100 < len(outputs):
                print('%d file pairs compared, %d different' % (compared, differences), flush=True)
    for failure in failures:
        print('FAILED', failure)
    settings = sum(len(variants(p, d)) for _, p, d in effects)
    print('%d effects, %d settings, %d runs, %d file pairs compared, %d different, %d runs failed (outputs in %s)'
          % (len(effects), settings, len(jobs), compared, differences, len(failures), work))
    return 1 if differences or failures else 0


if __name__ == '__main__':
    sys.exit(main())
