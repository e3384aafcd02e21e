#!/usr/bin/python3
"""Writes codepage_samples.txt: byte strings and their UTF-16 units per code page.

Made with Python's codecs. Rows where these codecs differ from Windows are left
out (the test pins those values itself):
- bytes a codec leaves undefined (Windows maps them to C1 controls or the
  private use area);
- characters that several codes decode to: only decoding is checked there,
  since Windows may encode them otherwise (932 rows ED and EE);
- 950 rows C6A1-C8FE (Windows: private use area, Python: ETEN extensions) and
  1361 codes 8441-845D (fill-code jamo that Windows' Johab table lacks).

Run: /usr/bin/python3 make_codepage_fixtures.py  (writes next to itself)
"""
import os

CODECS = {
    1250: 'cp1250', 1251: 'cp1251', 1252: 'cp1252', 1253: 'cp1253', 1254: 'cp1254',
    1255: 'cp1255', 1256: 'cp1256', 1257: 'cp1257', 1258: 'cp1258', 874: 'cp874',
    932: 'cp932', 936: 'cp936', 949: 'cp949', 950: 'cp950', 1361: 'johab', 65001: 'utf-8',
}
DBCS = {932, 936, 949, 950, 1361}

TEXTS = {
    1250: ['Příliš žluťoučký kůň úpěl ďábelské ódy', 'Zażółć gęślą jaźń', 'Árvíztűrő tükörfúrógép'],
    1251: ['Съешь же ещё этих мягких французских булок', 'Ґанок, їжак, є'],
    1252: ['Voilà l\'été, ça déçoit — “œuvre” 100 € Ÿ', 'Größe: 5½ ¿Qué?'],
    1253: ['Ξεσκεπάζω την ψυχοφθόρα βδελυγμία', 'Άλφα ΐ ΰ'],
    1254: ['Pijamalı hasta yağız şoföre çabucak güvendi', 'İstanbul Ğ Ş'],
    1255: ['דג סקרן שט בים מאוכזב', 'שָׁלוֹם ₪'],
    1256: ['صِف خَلقَ خَودِ كَمِثلِ الشَمسِ', 'پچژگ'],
    1257: ['Įlinkdama fechtuotojo špaga sublykčiojusi', 'Glāžšķūņa rūķīši'],
    1258: ['Tiê\u0301ng Viê\u0323t', 'Đ đ ơ ư ₫'],
    874: ['ภาษาไทย สวัสดีครับ', '๑๒๓ ฿'],
    932: ['日本語のテキスト、カタカナ', 'ｶﾀｶﾅ ＡＢＣ ①', '表示 ソ 能'],
    936: ['中文简体字，汉语拼音', '龘 ￥ 々 ①'],
    949: ['한국어 텍스트입니다', '똠방각하 갂 ￦'],
    950: ['繁體中文測試，臺灣', '許功蓋 €'],
    1361: ['한국어 조합형', '똠 갂 가'],
    65001: ['Grüße € 日本', 'smile 😀 end', '\u07ff\u0800\uffff\U0010ffff'],
}


def units(text):
    raw = text.encode('utf-16-le')
    return [int.from_bytes(raw[i:i + 2], 'little') for i in range(0, len(raw), 2)]


def skipped(cp, code):
    if cp == 950 and 0xC6A1 <= code <= 0xC8FE:
        return True
    if cp == 1361 and 0x8441 <= code <= 0x845D:
        return True
    return False


def table(cp):
    """code -> character of every single code the codec defines."""
    codec = CODECS[cp]
    codes = {}
    for b in range(1, 256):
        try:
            s = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            continue
        if len(s) == 1:
            codes[b] = s
    if cp in DBCS:
        for lead in range(0x81, 0xFF):
            if lead in codes:
                continue
            for trail in range(0x30, 0xFF):
                code = lead << 8 | trail
                try:
                    s = bytes([lead, trail]).decode(codec)
                except UnicodeDecodeError:
                    continue
                if len(s) == 1 and not skipped(cp, code):
                    codes[code] = s
    return codes


def code_bytes(code):
    return bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])


def row(cp, direction, data, text):
    hexbytes = ' '.join('%02X' % b for b in data)
    hexunits = ' '.join('%04X' % u for u in units(text))
    return '%d\t%s\t%s\t%s' % (cp, direction, hexbytes, hexunits)


def main():
    lines = ['# code page, direction (both: decode and encode; decode: decode only), bytes, UTF-16 units',
             '# Written by make_codepage_fixtures.py from Python\'s codecs; do not edit.']
    for cp, codec in CODECS.items():
        for text in TEXTS[cp]:
            data = text.encode(codec)
            assert data.decode(codec) == text
            lines.append(row(cp, 'both', data, text))
        if cp == 65001:
            continue
        codes = table(cp)
        owners = {}
        for code, ch in codes.items():
            owners.setdefault(ch, []).append(code)
        for code, ch in codes.items():
            for text in TEXTS[cp]:
                assert ch not in text or len(owners[ch]) == 1, (cp, ch)
        # Single-byte pages: every byte. Double-byte pages: an even spread.
        picked = sorted(codes)
        if cp in DBCS:
            step = max(1, len(picked) // 192)
            picked = picked[::step] + [c for c in picked if c < 0x100]
            picked = sorted(set(picked))
        for direction in ('both', 'decode'):
            chosen = [c for c in picked if (len(owners[codes[c]]) == 1) == (direction == 'both')]
            for i in range(0, len(chosen), 16):
                part = chosen[i:i + 16]
                data = b''.join(code_bytes(c) for c in part)
                lines.append(row(cp, direction, data, ''.join(codes[c] for c in part)))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'codepage_samples.txt')
    with open(out, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
