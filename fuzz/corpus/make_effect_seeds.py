#!/usr/bin/env python3
"""Writes the seed inputs of the effect fuzz targets into corpus/<target>/.

An input is a 16-byte scenario (fuzz/support/EffectScenario.h) followed by
the settings text. Each target gets every scenario below with its first
settings text, and its first scenario with every settings text, so that
both the image set-ups and the parameters start from known ground.

The effects come from their descriptions, as `filterhost effects` lists
them: each effect is a target (its name in lower case, "_" for spaces),
its parameters' codecs pick the settings texts below, and its default
settings text is one more seed.

    fuzz/corpus/make_effect_seeds.py [FILTERHOST [FILTER]]   (re)writes the seeds
        (default: build/bin/filterhost and build/plugin/KivoStack.8bf)
"""
import pathlib
import re
import struct
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent

# Indices into the scenario's mode table.
RGB, CMYK, LAB, HSL, HSB, DUOTONE, GREY, BITMAP, INDEXED, RGB48, MULTICHANNEL, UNKNOWN = range(12)
# Pixel patterns.
FLAT, NOISE, CHECKER, GRADIENT, PLATEAUS, STRIPES = range(6)
# Indices into the scenario's preview scales.
SCALE_0_001, SCALE_0_01, SCALE_0_13, SCALE_0_5, SCALE_0_66, SCALE_1, SCALE_2, SCALE_8 = range(8)


def scenario(rows=24, columns=24, mode=RGB, extra=0, transparency=False, floating=False, host_buffers=True,
             preview=False, padding=0, scale=SCALE_1, pattern=NOISE, seed=7, abort_at=0, fail_at=0,
             width=24, height=24, left=0, top=0):
    flags = extra | transparency << 2 | floating << 3 | host_buffers << 4 | preview << 5
    return struct.pack('<BBBBBBBBBHHBBB', rows - 1, columns - 1, mode, flags, padding | scale << 3, pattern,
                       seed, abort_at, fail_at, width - 1, height - 1, left, top, 0)


SCENARIOS = {
    'final-rgb-noise': scenario(),
    'final-rgb-plateaus-offset-area': scenario(pattern=PLATEAUS, width=300, height=200, left=40, top=9),
    'final-checkerboard': scenario(pattern=CHECKER),
    'final-cmyk-transparency-padding': scenario(mode=CMYK, extra=1, transparency=True, padding=3),
    'final-lab-two-extra-planes': scenario(mode=LAB, extra=2, pattern=GRADIENT),
    'final-floating-selection': scenario(floating=True, pattern=STRIPES),
    'final-one-row': scenario(rows=1, columns=48),
    'final-one-column': scenario(rows=48, columns=1),
    'final-one-pixel': scenario(rows=1, columns=1),
    'final-duotone': scenario(mode=DUOTONE),
    'final-multichannel-refused': scenario(mode=MULTICHANNEL),
    'final-unknown-mode-refused': scenario(mode=UNKNOWN),
    'final-heap-buffers': scenario(host_buffers=False),
    'final-first-allocation-fails': scenario(fail_at=1),
    'final-second-allocation-fails': scenario(fail_at=2),
    'final-cancel-at-first-poll': scenario(abort_at=1),
    'final-cancel-later': scenario(abort_at=5),
    'preview-half': scenario(preview=True, scale=SCALE_0_5, width=200, height=160, left=30, top=20),
    'preview-two-thirds': scenario(preview=True, scale=SCALE_0_66, width=64, height=64),
    'preview-smallest-scale-large-image': scenario(preview=True, scale=SCALE_0_001, width=32767, height=32767),
    'preview-tiny-scale': scenario(preview=True, scale=SCALE_0_01, width=5000, height=3000),
    'preview-zoomed-in': scenario(preview=True, scale=SCALE_8, width=2000, height=1000, left=200, top=100),
    'preview-1x': scenario(preview=True, scale=SCALE_1, width=24, height=24),
}

SIEVE = ['108,109,109,50,0;', '115,111,99,1000,10;', '98,99,111,200,20;', '108,109,109,0,0;',
         '98,109,109,4294967295,4294967295;', '115,109,109,-1,-5;', '120,122,1,5,5;', '108,109', '']
BLUR = ['3;', '0;', '1;', '4294967295;', '2147483648;', '-3;', '99999999999;', 'x;', '']
TWO_RADII = ['3,5;', '0,0;', '4294967295,1;', '1,4294967295;', '-1,-1;', '7', '']
NONE = ['', 'junk;', '1,2,3;']
BANDED = ['108,50,10,100,1000;', '98,255,0,0,0;', '115,0,4294967295,4294967295,4294967295;', '108,50,-1,-2,-3;',
          '1,2', '']
TONE_COLOUR = SIEVE + ['98,109,109,1000,0,30,200;', '108,111,99,50,5,4294967295,4294967295;',
                       '98,109,109,1000,0,-1,0;']
SHARPEN = ['50,10,3;', '0,0,0;', '4294967295,4294967295,4294967295;', '100,-1,255;', '200,400,0;', '7', '']

# The settings texts of an effect by its parameters' codecs in settings order
# (b byte, n number).
TEXTS_BY_CODECS = {'bbbnn': SIEVE, 'bbnnn': BANDED, 'bbbnnnn': TONE_COLOUR, '': NONE, 'n': BLUR, 'nn': TWO_RADII,
                   'nnn': SHARPEN}

EFFECT_LINE = re.compile(r'^(\S.*?)  \[.*\]$')
PARAMETER_LINE = re.compile(r'^    \S+ +(byte|number) +default ')
SETTINGS_LINE = re.compile(r'^    settings +(.*)$')


def described_effects(filterhost, plugin):
    """Each effect's target name, codecs and default settings text."""
    listing = subprocess.run([filterhost, 'effects', '--plugin', plugin], check=True, capture_output=True,
                             text=True).stdout
    effects = []
    for line in listing.splitlines():
        if match := EFFECT_LINE.match(line):
            effects.append({'target': match[1].lower().replace(' ', '_'), 'codecs': '', 'defaults': ''})
        elif match := PARAMETER_LINE.match(line):
            effects[-1]['codecs'] += match[1][0]
        elif match := SETTINGS_LINE.match(line):
            effects[-1]['defaults'] = '' if match[1] == 'none' else match[1]
    return effects


def main():
    filterhost = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / 'build/bin/filterhost')
    plugin = sys.argv[2] if len(sys.argv) > 2 else str(ROOT / 'build/plugin/KivoStack.8bf')
    first_header = next(iter(SCENARIOS.values()))
    for effect in described_effects(filterhost, plugin):
        texts = TEXTS_BY_CODECS[effect['codecs']]
        folder = HERE / effect['target']
        folder.mkdir(exist_ok=True)
        for old in folder.glob('settings-*'):
            old.unlink()
        seeds = {name: header + texts[0].encode() for name, header in SCENARIOS.items()}
        seeds.update({f'settings-{i}': first_header + text.encode() for i, text in enumerate(texts)})
        seeds['settings-default'] = first_header + effect['defaults'].encode()
        for name, content in seeds.items():
            (folder / name).write_bytes(content)


if __name__ == '__main__':
    main()
