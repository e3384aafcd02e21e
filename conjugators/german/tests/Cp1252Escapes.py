#!/usr/bin/env python3
"""Copies a UTF-8 C++ source with every character outside ASCII written as
the octal escapes of its code page 1252 bytes, so that a compiler without
-fexec-charset=CP1252 (clang, the fuzz tree) puts the same bytes in the
program. Usage: Cp1252Escapes.py SOURCE OUTPUT"""
import sys

texte = open(sys.argv[1], encoding="utf-8").read()
sortie = "".join(c if ord(c) < 128 else "".join("\\%03o" % b for b in c.encode("cp1252")) for c in texte)
open(sys.argv[2], "w", encoding="ascii").write(sortie)
