#!/usr/bin/env python3
"""Turns the message catalogs (arb/app_<locale>.arb) into typed C++.

The template catalog (English) declares every message: its text and, for a formatted message,
the kinds of its positional arguments ("@key": {"placeholders": {"1": {"type": ...}}}). Every
other catalog names its locale and the catalog it falls back to ("@@fallback"), the catalog class
it extends ("@@extends", which is also its fallback unless "@@fallback" names another one), or
both, and holds texts for any subset of the template's keys. A catalog that names both falls back
along a chain that passes through the catalog it extends (zh_Hant_HK extends zh and falls back to
zh_Hant_TW, which extends zh), so every text its base class answers stays reachable.

Message syntax: literal text with positional arguments "{1}", "{2}", plural forms
"{1, plural, =0{..} =1{..} =2{..} few{..} many{..} other{..}}" ("zero", "one" and "two" name the
same forms as =0, =1 and =2) and select forms "{1, select, case{..} other{..}}". Forms nest.
A literal brace is not allowed.

Everything is checked here, so a faulty catalog stops the build: unknown keys, missing "other"
forms, arguments beyond a message's argument list, plural forms on an argument that is not an
integer, select forms on an argument that is not a select key, or select cases the template does
not declare.

Output (into --out-dir, rewritten only when the content changes):
  app_localizations_accessors.inc  declarations of the accessors, included in AppLocalizations
  app_localizations_messages.cpp   accessor definitions and the table of keys
  app_localizations_catalogs.h     one class per catalog
  catalog_<locale>.cpp             the compiled texts of one catalog
"""

import argparse
import json
import os
import re
import sys
from collections import OrderedDict

KINDS = {"int": "i", "text": "t", "value": "v", "select": "s"}
PLURAL_SLOTS = {"=0": "=0", "zero": "=0", "=1": "=1", "one": "=1", "=2": "=2", "two": "=2",
                "few": "few", "many": "many", "other": "other"}


class CatalogError(Exception):
    pass


# --- parsing -------------------------------------------------------------------------------------

class Parser:
    """Parses one message into a list of parts: ("text", s), ("arg", n), ("plural"|"select", n, forms)."""

    def __init__(self, text, where):
        self.text = text
        self.pos = 0
        self.where = where

    def fail(self, message):
        raise CatalogError(f"{self.where}: {message} at offset {self.pos}: {self.text!r}")

    def parse(self):
        parts = self.message(top=True)
        if self.pos != len(self.text):
            self.fail("unexpected '}'")
        return parts

    def message(self, top):
        parts = []
        buffer = []
        while self.pos < len(self.text):
            c = self.text[self.pos]
            if c == "{":
                if buffer:
                    parts.append(("text", "".join(buffer)))
                    buffer = []
                parts.append(self.placeholder())
            elif c == "}":
                if top:
                    self.fail("unexpected '}'")
                break
            else:
                buffer.append(c)
                self.pos += 1
        if buffer:
            parts.append(("text", "".join(buffer)))
        return parts

    def skip_space(self):
        while self.pos < len(self.text) and self.text[self.pos].isspace():
            self.pos += 1

    def placeholder(self):
        self.pos += 1  # "{"
        match = re.compile(r"\s*(\d+)\s*").match(self.text, self.pos)
        if not match:
            self.fail("a '{' must start an argument such as {1}")
        number = int(match.group(1))
        self.pos = match.end()
        if self.pos < len(self.text) and self.text[self.pos] == "}":
            self.pos += 1
            return ("arg", number)
        match = re.compile(r",\s*(plural|select)\s*,").match(self.text, self.pos)
        if not match:
            self.fail("expected '}' or ', plural,' or ', select,'")
        kind = match.group(1)
        self.pos = match.end()
        forms = OrderedDict()
        while True:
            self.skip_space()
            if self.pos >= len(self.text):
                self.fail("unterminated form list")
            if self.text[self.pos] == "}":
                self.pos += 1
                break
            match = re.compile(r"(=\d+|[A-Za-z_][A-Za-z0-9_]*)\s*\{").match(self.text, self.pos)
            if not match:
                self.fail("expected a form name followed by '{'")
            name = match.group(1)
            self.pos = match.end()
            body = self.message(top=False)
            if self.pos >= len(self.text) or self.text[self.pos] != "}":
                self.fail("unterminated form")
            self.pos += 1
            if kind == "plural":
                if name not in PLURAL_SLOTS:
                    self.fail(f"unknown plural form '{name}'")
                name = PLURAL_SLOTS[name]
            if name in forms:
                self.fail(f"form '{name}' given twice")
            forms[name] = body
        if "other" not in forms:
            self.fail(f"the {kind} forms need an 'other' form")
        return (kind, number, forms)


def check_parts(parts, kinds, cases, where):
    for part in parts:
        if part[0] == "text":
            continue
        number = part[1]
        if number < 1 or number > len(kinds):
            raise CatalogError(f"{where}: argument {{{number}}} is beyond the message's {len(kinds)} argument(s)")
        kind = kinds[number - 1]
        if part[0] == "plural" and kind != "int":
            raise CatalogError(f"{where}: plural forms need an integer argument, {{{number}}} is {kind}")
        if part[0] == "select":
            if kind != "select":
                raise CatalogError(f"{where}: select forms need a select key, {{{number}}} is {kind}")
            unknown = [name for name in part[2] if name not in cases[number - 1]]
            if unknown:
                raise CatalogError(f"{where}: select cases {unknown} are not declared")
        if part[0] in ("plural", "select"):
            for body in part[2].values():
                check_parts(body, kinds, cases, where)


# --- reading catalogs ----------------------------------------------------------------------------

def read_json(path):
    with open(path, encoding="utf-8") as handle:
        try:
            return json.load(handle, object_pairs_hook=OrderedDict)
        except json.JSONDecodeError as error:
            raise CatalogError(f"{path}: {error}")


def class_name(locale):
    return "AppLocalizations" + "".join(part[:1].upper() + part[1:].lower() for part in locale.split("_"))


def read_template(path):
    data = read_json(path)
    locale = data.get("@@locale")
    if not locale:
        raise CatalogError(f"{path}: '@@locale' is missing")
    messages = OrderedDict()
    for key, value in data.items():
        if key.startswith("@"):
            continue
        if not re.fullmatch(r"[a-z][A-Za-z0-9]*", key):
            raise CatalogError(f"{path}: '{key}' is not a lowerCamelCase key")
        if not isinstance(value, str):
            raise CatalogError(f"{path}: '{key}' must be a text")
        meta = data.get("@" + key, {})
        kinds, cases = [], []
        placeholders = meta.get("placeholders", {})
        for index, (name, placeholder) in enumerate(placeholders.items(), 1):
            if name != str(index):
                raise CatalogError(f"{path}: placeholders of '{key}' must be numbered 1, 2, ... in order")
            kind = placeholder.get("type")
            if kind not in KINDS:
                raise CatalogError(f"{path}: '{key}' has an unknown argument type {kind!r}")
            kinds.append(kind)
            declared = placeholder.get("cases", [])
            if kind == "select" and "other" not in declared:
                raise CatalogError(f"{path}: the select cases of '{key}' need 'other'")
            cases.append(declared)
        messages[key] = {"kinds": kinds, "cases": cases, "function": bool(meta.get("functionValue")),
                         "text": value}
    for key in data:
        if key.startswith("@") and not key.startswith("@@") and key[1:] not in messages:
            raise CatalogError(f"{path}: metadata '{key}' has no message")
    aliases = data.get("@@aliases", OrderedDict())
    for alias, target in aliases.items():
        if target not in messages:
            raise CatalogError(f"{path}: alias '{alias}' names the unknown key '{target}'")
        if alias in messages:
            raise CatalogError(f"{path}: alias '{alias}' is also a key")
    return locale, messages, aliases, data


def compile_catalog(path, data, messages):
    texts = OrderedDict()
    for key, value in data.items():
        if key.startswith("@"):
            continue
        if key not in messages:
            raise CatalogError(f"{path}: unknown key '{key}'")
        if not isinstance(value, str):
            raise CatalogError(f"{path}: '{key}' must be a text")
        where = f"{path}: '{key}'"
        parts = Parser(value, where).parse()
        check_parts(parts, messages[key]["kinds"], messages[key]["cases"], where)
        texts[key] = parts
    return texts


# --- writing C++ ---------------------------------------------------------------------------------

def cpp_string(text):
    out = ['u"']
    for char in text:
        code = ord(char)
        if char == "\\":
            out.append("\\\\")
        elif char == '"':
            out.append('\\"')
        elif char == "\n":
            out.append("\\n")
        elif char == "\t":
            out.append("\\t")
        elif char == "?":
            out.append("\\?")
        elif 0x20 <= code < 0x7F:
            out.append(char)
        elif code > 0xFFFF:
            out.append(f"\\U{code:08X}")
        elif code >= 0xA0:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\{code:03o}")
    out.append('"')
    return "".join(out)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


class Pools:
    """The flat arrays of one catalog: parts and forms, referenced by index."""

    def __init__(self):
        self.parts = []
        self.forms = []

    def add_parts(self, parts):
        # Parts of one list are stored together; the forms' parts follow afterwards.
        first = len(self.parts)
        self.parts.extend([None] * len(parts))
        for offset, part in enumerate(parts):
            self.parts[first + offset] = self.part(part)
        return first, len(parts)

    def part(self, part):
        if part[0] == "text":
            return f"{{Part::Text, 0, {utf16_length(part[1])}, 0, {cpp_string(part[1])}}}"
        if part[0] == "arg":
            return f"{{Part::Argument, {part[1] - 1}, 0, 0, nullptr}}"
        kind = "Part::Plural" if part[0] == "plural" else "Part::Select"
        forms = list(part[2].items())
        first = len(self.forms)
        self.forms.extend([None] * len(forms))
        for offset, (name, body) in enumerate(forms):
            body_first, body_count = self.add_parts(body)
            self.forms[first + offset] = (f"{{{cpp_string(name)}, {utf16_length(name)}, "
                                          f"{body_first}, {body_count}}}")
        return f"{{{kind}, {part[1] - 1}, {len(forms)}, {first}, nullptr}}"


CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while xor
xor_eq""".split())


def accessor(key):
    """The C++ name of a key's accessor: the key itself, with "_" after a C++ keyword (delete_)."""
    return key + "_" if key in CPP_KEYWORDS else key


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            if handle.read() == content:
                return
    with open(path, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(content)


HEADER_NOTE = "// Generated by app/l10n/gen_l10n.py from the catalogs in app/l10n/arb; do not edit.\n"


def cpp_parameters(kinds):
    types = {"int": "qint64", "text": "const QString &", "value": "const MessageValue &",
             "select": "const QString &"}
    return ", ".join(f"{types[kind]}{'' if types[kind].endswith('&') else ' '}a{index}"
                     for index, kind in enumerate(kinds, 1))


def function_type(kinds):
    types = {"int": "qint64", "text": "const QString &", "value": "const MessageValue &",
             "select": "const QString &"}
    return f"std::function<QString({', '.join(types[kind] for kind in kinds)})>"


def write_accessors(out_dir, messages, aliases):
    lines = [HEADER_NOTE, "// One accessor per message, in catalog order. Included inside AppLocalizations.\n"]
    lines.append("public:\n")
    for key, info in messages.items():
        if info["kinds"]:
            lines.append(f"    QString {accessor(key)}({cpp_parameters(info['kinds'])}) const;\n")
        else:
            lines.append(f"    QString {accessor(key)}() const;\n")
    lines.append("\n    // Messages offered as function values; each keeps answering in this catalog's language.\n")
    for key, info in messages.items():
        if info["function"]:
            lines.append(f"    {function_type(info['kinds'])} {key}Function() const;\n")
    lines.append("\n    // Names under which some screens read an existing message.\n")
    for alias, target in aliases.items():
        info = messages[target]
        if info["kinds"]:
            arguments = ", ".join(f"a{index}" for index in range(1, len(info["kinds"]) + 1))
            lines.append(f"    QString {alias}({cpp_parameters(info['kinds'])}) const "
                         f"{{ return {accessor(target)}({arguments}); }}\n")
        else:
            lines.append(f"    QString {alias}() const {{ return {accessor(target)}(); }}\n")
    write_if_changed(os.path.join(out_dir, "app_localizations_accessors.inc"), "".join(lines))


def write_messages(out_dir, messages):
    lines = [HEADER_NOTE, '#include "l10n/app_localizations.h"\n\n#include <array>\n\n']
    lines.append("namespace velmo {\n\nnamespace l10n {\n\n")
    lines.append("const char *const kMessageKeys[kMessageCount] = {\n")
    for key in messages:
        lines.append(f'    "{key}",\n')
    lines.append("};\n\n// Argument kinds per message: i integer, t text, v value, s select key.\n")
    lines.append("const char *const kMessageArguments[kMessageCount] = {\n")
    for info in messages.values():
        lines.append(f'    "{"".join(KINDS[kind] for kind in info["kinds"])}",\n')
    lines.append("};\n\n} // namespace l10n\n\n")
    for index, (key, info) in enumerate(messages.items()):
        kinds = info["kinds"]
        if not kinds:
            lines.append(f"QString AppLocalizations::{accessor(key)}() const\n{{\n    return constant({index});\n}}\n\n")
            continue
        values = ", ".join(f"MessageValue(a{number})" for number in range(1, len(kinds) + 1))
        lines.append(f"QString AppLocalizations::{accessor(key)}({cpp_parameters(kinds)}) const\n{{\n"
                     f"    const std::array<MessageValue, {len(kinds)}> arguments{{{values}}};\n"
                     f"    return format({index}, arguments);\n}}\n\n")
    for key, info in messages.items():
        if not info["function"]:
            continue
        kinds = info["kinds"]
        names = ", ".join(f"a{number}" for number in range(1, len(kinds) + 1))
        lambda_parameters = cpp_parameters(kinds)
        lines.append(f"{function_type(kinds)} AppLocalizations::{key}Function() const\n{{\n"
                     f"    // The catalog's texts are static data, so a copy of the catalog keeps them alive.\n"
                     f"    return [catalog = *this]({lambda_parameters}) {{ return catalog.{key}({names}); }};\n"
                     f"}}\n\n")
    lines.append("} // namespace velmo\n")
    write_if_changed(os.path.join(out_dir, "app_localizations_messages.cpp"), "".join(lines))


def write_catalogs_header(out_dir, catalogs, message_count):
    lines = [HEADER_NOTE, "#pragma once\n\n#include \"l10n/app_localizations.h\"\n\n"]
    lines.append("namespace velmo {\n\n")
    for catalog in catalogs:
        base = class_name(catalog["extends"]) if catalog["extends"] else "AppLocalizations"
        name = class_name(catalog["locale"])
        lines.append(f"// The catalog of the locale \"{catalog['locale']}\".\n")
        lines.append(f"class {name} : public {base}\n{{\npublic:\n    {name}();\n\nprotected:\n"
                     f"    {name}(const QString &localeName, const l10n::CatalogData &data);\n}};\n\n")
    lines.append("} // namespace velmo\n")
    write_if_changed(os.path.join(out_dir, "app_localizations_catalogs.h"), "".join(lines))


def write_catalog(out_dir, catalog, messages):
    locale = catalog["locale"]
    namespace = "catalog_" + locale.lower()
    pools = Pools()
    entries = []
    for key in messages:
        parts = catalog["texts"].get(key)
        if parts is None:
            entries.append("{0, 0, false}")
            continue
        first, count = pools.add_parts(parts)
        entries.append(f"{{{first}, {count}, true}}")
    name = class_name(locale)
    base = class_name(catalog["extends"]) if catalog["extends"] else "AppLocalizations"
    fallback = catalog["fallback"]
    lines = [HEADER_NOTE, '#include "l10n/app_localizations_catalogs.h"\n\n']
    lines.append(f"namespace velmo {{\n\nnamespace l10n::{namespace} {{\n\n")
    lines.append("// Forms and parts refer to each other by index into these arrays.\n")
    parts = pools.parts or ["{Part::Text, 0, 0, 0, nullptr}"]
    lines.append("const Part kParts[] = {\n" + "".join(f"    {part},\n" for part in parts) + "};\n\n")
    forms = pools.forms or ['{u"", 0, 0, 0}']
    lines.append("const Form kForms[] = {\n" + "".join(f"    {form},\n" for form in forms) + "};\n\n")
    lines.append(f"const Message kMessages[kMessageCount] = {{\n")
    lines.append("".join(f"    {entry},\n" for entry in entries) + "};\n\n")
    lines.append(f"}} // namespace l10n::{namespace}\n\n")
    if fallback:
        lines.append(f"namespace l10n::catalog_{fallback.lower()} {{\nextern const CatalogData kCatalog;\n}}\n\n")
    lines.append(f"namespace l10n::{namespace} {{\n\nextern const CatalogData kCatalog;\n"
                 f"const CatalogData kCatalog = {{{cpp_string(locale)}, "
                 f"{'&catalog_' + fallback.lower() + '::kCatalog' if fallback else 'nullptr'}, "
                 f"kMessages, kParts, kForms}};\n\n}} // namespace l10n::{namespace}\n\n")
    lines.append(f"{name}::{name}()\n    : {name}(QStringLiteral(\"{locale}\"), l10n::{namespace}::kCatalog)\n{{\n}}\n\n")
    lines.append(f"{name}::{name}(const QString &localeName, const l10n::CatalogData &data)\n"
                 f"    : {base}(localeName, data)\n{{\n}}\n\n")
    lines.append("} // namespace velmo\n")
    write_if_changed(os.path.join(out_dir, f"catalog_{locale}.cpp"), "".join(lines))


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--template", required=True, help="the catalog that declares every message")
    arguments.add_argument("--out-dir", required=True)
    arguments.add_argument("catalogs", nargs="*", help="the other catalogs")
    options = arguments.parse_args()

    try:
        template_locale, messages, aliases, template_data = read_template(options.template)
        catalogs = [{"locale": template_locale, "fallback": None, "extends": None,
                     "texts": compile_catalog(options.template, template_data, messages)}]
        missing = [key for key in messages if key not in catalogs[0]["texts"]]
        if missing:
            raise CatalogError(f"{options.template}: no text for {missing}")
        for path in options.catalogs:
            data = read_json(path)
            locale = data.get("@@locale")
            if not locale or not re.fullmatch(r"[a-z]{2,3}(_[A-Za-z0-9]+)*", locale):
                raise CatalogError(f"{path}: '@@locale' is missing or malformed")
            extends = data.get("@@extends")
            fallback = data.get("@@fallback", extends)
            if not fallback:
                raise CatalogError(f"{path}: '@@fallback' or '@@extends' is missing")
            catalogs.append({"locale": locale, "fallback": fallback, "extends": extends,
                             "texts": compile_catalog(path, data, messages)})
        by_locale = {}
        for catalog in catalogs:
            if catalog["locale"] in by_locale:
                raise CatalogError(f"the locale '{catalog['locale']}' has two catalogs")
            by_locale[catalog["locale"]] = catalog
        # Every chain of fallbacks ends at the template, which answers every message.
        for catalog in catalogs:
            seen = set()
            current = catalog
            while current["fallback"]:
                if current["locale"] in seen or current["fallback"] not in by_locale:
                    raise CatalogError(f"the fallback of '{catalog['locale']}' does not end at '{template_locale}'")
                seen.add(current["locale"])
                current = by_locale[current["fallback"]]
            if current is not catalogs[0]:
                raise CatalogError(f"the fallback of '{catalog['locale']}' does not end at '{template_locale}'")
        # A catalog falls back through the catalog it extends, so it answers at least what its base
        # class answers.
        for catalog in catalogs:
            if not catalog["extends"]:
                continue
            if catalog["extends"] not in by_locale:
                raise CatalogError(f"'{catalog['locale']}' extends the unknown catalog '{catalog['extends']}'")
            current = catalog
            while current["fallback"] and current["locale"] != catalog["extends"]:
                current = by_locale[current["fallback"]]
            if current["locale"] != catalog["extends"]:
                raise CatalogError(f"the fallback of '{catalog['locale']}' does not pass through "
                                   f"'{catalog['extends']}', the catalog it extends")
    except CatalogError as error:
        print(f"gen_l10n: error: {error}", file=sys.stderr)
        return 1

    # Base classes come before the classes that extend them.
    ordered = []
    def place(catalog):
        if catalog in ordered:
            return
        if catalog["extends"]:
            place(by_locale[catalog["extends"]])
        ordered.append(catalog)
    for catalog in catalogs:
        place(catalog)

    os.makedirs(options.out_dir, exist_ok=True)
    count_header = (HEADER_NOTE + "#pragma once\n\nnamespace velmo::l10n {\n\n"
                    f"// The number of messages of the interface.\ninline constexpr int kMessageCount = {len(messages)};\n\n"
                    "} // namespace velmo::l10n\n")
    write_if_changed(os.path.join(options.out_dir, "message_count.h"), count_header)
    write_accessors(options.out_dir, messages, aliases)
    write_messages(options.out_dir, messages)
    write_catalogs_header(options.out_dir, ordered, len(messages))
    for catalog in catalogs:
        write_catalog(options.out_dir, catalog, messages)
    return 0


if __name__ == "__main__":
    sys.exit(main())
