# MoteurFrancais's checker process: imports the French grammar checker, warms
# it, says it is ready, then answers one JSON line per text line it reads.
# Offsets are code points of the text received.
import importlib
import json
import sys


def reply(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=True) + "\n")
    sys.stdout.flush()


def check(checker, text):
    grammar, spelling = [], []
    offset = 0
    # The checker takes a paragraph at a time.
    for paragraph in text.split("\n"):
        if paragraph.strip():
            g, s = checker.getParagraphErrors(paragraph, bSpellSugg=True)
            for e in g:
                grammar.append([e["nStart"] + offset, e["nEnd"] + offset, e.get("sType", ""), e.get("sMessage", "")])
            for e in s:
                spelling.append([e["nStart"] + offset, e["nEnd"] + offset, list(e.get("aSuggestions", []))])
        offset += len(paragraph) + 1
    return {"g": grammar, "s": spelling}


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "grammalecte"
    try:
        checker = importlib.import_module(name).GrammarChecker("fr")
        checker.getParagraphErrors("Les enfant mange une pomme.", bSpellSugg=True)
    except Exception as e:
        reply({"error": "%s: %s" % (name, e)})
        return 1
    reply({"ready": True})
    for line in sys.stdin:
        try:
            reply(check(checker, json.loads(line)))
        except Exception as e:
            reply({"error": str(e)})
    return 0


if __name__ == "__main__":
    sys.exit(main())
