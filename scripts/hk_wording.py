#!/usr/bin/env python3
"""Writes the Hong Kong wording of Taiwan catalog texts (an authoring tool, never run by the app).

The Hong Kong catalog (app/l10n/arb/app_zh_Hant_HK.arb) reads like the Taiwan catalog except in
its own messages, whose texts follow from the Taiwan texts by the replacements below, applied one
row after the other (a row with a longer term comes before the rows whose term it contains). Its
output is reviewed and stored in the Hong Kong catalog; tests/l10n checks that the stored texts
still match it.

  hk_wording.py                  prints the proposed texts of every message the Hong Kong catalog
                                 words itself, as JSON, from the Taiwan and simplified catalogs
  hk_wording.py --write          stores them in the Hong Kong catalog (the texts it gives in its
                                 own words are kept)
  hk_wording.py --key K TEXT     prints the Hong Kong wording of one Taiwan text of message K
  hk_wording.py --batch          reads [[key, text], ...] as JSON on stdin, writes the texts as JSON
"""

import argparse
import json
import os
import sys
from collections import OrderedDict

# Taiwan term -> Hong Kong term, in the order they are applied.
ROWS = [
    ("行動網路", "移動網絡"), ("重新整理", "刷新"), ("回報錯誤", "報錯"), ("使用者", "用戶"),
    ("單字本", "生字簿"), ("客服", "客戶服務"), ("儲存空間", "存儲空間"), ("連結", "鏈接"),
    ("網路", "網絡"), ("連線", "連接"), ("儲存", "保存"), ("開啟", "打開"), ("檢視", "查看"),
    ("新增", "添加"), ("建立", "創建"), ("辨識", "識別"), ("點選", "點擊"), ("迴圈", "循環"),
    ("片語", "詞組"), ("帳號", "帳戶"), ("繫結", "綁定"), ("裝置", "設備"), ("資訊", "訊息"),
    ("傳送", "發送"), ("貼上", "粘貼"), ("批次", "批量"), ("字型", "字體"), ("智慧", "智能"),
    ("臺", "台"), ("佇列", "隊列"), ("型別", "類型"), ("聯絡", "聯繫"), ("教學", "教程"),
    ("相簿", "相冊"), ("縮圖", "縮略圖"), ("縮排", "縮進"), ("母音", "元音"), ("字元", "字符"),
    ("即時", "實時"), ("已有", "現有"), ("這次", "今次"), ("複選", "多選"), ("查詢", "查找"),
    ("高階", "高級"), ("程式", "程序"), ("引數", "參數"), ("訊號", "信號"), ("欄", "列"),
    ("依", "按"), ("說", "説"), ("著", "着"), ("裡", "裏"), ("群", "羣"), ("啟", "啓"),
    ("閱", "閲"), ("單字", "字詞"),
]

# Words that hold the single characters of the "欄" and "依" rows but mean something else; the
# rows would turn them into non-words, so they stay as they are.
KEPT_WORDS = ["欄位", "欄目", "專欄", "欄杆", "依然", "依舊", "依賴", "依據", "依靠", "依附", "依稀"]

# Messages about the learner's collected words: their "單字" becomes "生字", not "字詞".
COLLECTED_WORD_MESSAGES = {
    "addWordAction", "extractingVocabulary", "extractingVocabularyDescription", "noVocabularyWords",
    "segmentRecreateWarningContent", "subtitleExportIncludeMarkedWords",
    "subtitleExportSectionMarkedWords", "wordBookCombinedEmptyDescription",
    "wordBookCombinedEmptyTitle", "wordBookCombinedSearchHint", "wordBookMarking",
    "wordBookSectionWords", "wordTagsAiNeedsExamples",
}

# Messages whose "資料" (the learner's data) reads "數據" in Hong Kong.
DATA_MESSAGES = {"collectionDeleteWarning"}

# Own messages of the Hong Kong catalog that are worded by hand, not by the rows.
HAND_WORDED = {
    "addWord", "aiSentenceSendQuestion", "authPageSignInWithGoogleNetworkError",
    "baiduNetdiskAccountMismatch", "configuredLanguageName", "duplicateImportOpenExisting",
    "homeCloudBackupUploading", "homeCloudBackupWaiting", "importingYoutubeChannelUploading",
    "reviewSentenceFrontDescription", "segmentLearningEmptyTitle",
    "segmentLearningStep2Description", "segmentRecreateWarningTitle",
    "settingsAccountDeleteConfirmContent", "shortcutsDescription", "textCannotBeEmpty",
    "textImportSingleFileOnly", "tutorialChapterText", "wordBookDeleteMixedConfirm",
    "wordBookDeleteSentencesConfirm", "wordFeedbackTypesPrompt", "wordText",
    "youtubeDesktopProxyRequired",
}


def hong_kong_text(key, taiwan_text):
    """The Hong Kong wording of the Taiwan text of message `key`."""
    text = taiwan_text
    kept = {}
    for index, word in enumerate(KEPT_WORDS):
        marker = f"\uE000{index}\uE001"
        if word in text:
            text = text.replace(word, marker)
            kept[marker] = word
    if key in DATA_MESSAGES:
        text = text.replace("資料", "數據")
    for taiwan, hong_kong in ROWS:
        if taiwan == "單字" and key in COLLECTED_WORD_MESSAGES:
            hong_kong = "生字"
        text = text.replace(taiwan, hong_kong)
    for marker, word in kept.items():
        text = text.replace(marker, word)
    return text


def read_catalog(path):
    with open(path, encoding="utf-8") as handle:
        return json.load(handle, object_pairs_hook=OrderedDict)


def write_catalog(path, catalog):
    lines = [f"  {json.dumps(key, ensure_ascii=False)}: {json.dumps(value, ensure_ascii=False)}"
             for key, value in catalog.items()]
    with open(path, "w", encoding="utf-8", newline="\n") as handle:
        handle.write("{\n" + ",\n".join(lines) + "\n}\n")


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--write", action="store_true")
    arguments.add_argument("--batch", action="store_true")
    arguments.add_argument("--key", nargs=2, metavar=("KEY", "TEXT"))
    options = arguments.parse_args()

    if options.key:
        print(hong_kong_text(*options.key))
        return 0
    if options.batch:
        pairs = json.load(sys.stdin)
        json.dump([hong_kong_text(key, text) for key, text in pairs], sys.stdout, ensure_ascii=False)
        return 0

    arb = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "l10n", "arb")
    simplified = read_catalog(os.path.join(arb, "app_zh.arb"))
    taiwan = read_catalog(os.path.join(arb, "app_zh_Hant_TW.arb"))
    hong_kong_path = os.path.join(arb, "app_zh_Hant_HK.arb")
    hong_kong = read_catalog(hong_kong_path)
    # Every own text of the Hong Kong catalog is worded by the rows, except those worded by hand and
    # those that show the simplified catalog's text (equal to it and unlike the Taiwan text).
    proposed = OrderedDict()
    for key, text in hong_kong.items():
        if key.startswith("@") or key in HAND_WORDED:
            continue
        if text == simplified.get(key) and text != taiwan.get(key, text):
            continue
        source = taiwan.get(key, simplified.get(key))
        if source is None:
            print(f"hk_wording: no Taiwan or simplified text for '{key}'", file=sys.stderr)
            return 1
        proposed[key] = hong_kong_text(key, source)
    if not options.write:
        json.dump(proposed, sys.stdout, ensure_ascii=False, indent=2)
        print()
        return 0
    for key, text in proposed.items():
        hong_kong[key] = text
    write_catalog(hong_kong_path, hong_kong)
    return 0


if __name__ == "__main__":
    sys.exit(main())
