// The English catalog shows the texts that the screens quote for its messages.

#include "l10n/app_localizations_catalogs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velmo;

namespace {

QString text(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

TEST(EnglishCatalog, ConstantMessagesShowTheQuotedTexts)
{
    const struct
    {
        const char *key;
        const char16_t *text;
    } quoted[] = {
        {"privacyConsentTitle", u"Privacy Policy and User Agreement"},
        {"privacyConsentAgreePrefix", u"I have read and agree to"},
        {"privacyConsentReject", u"Disagree"},
        {"privacyConsentAccept", u"Agree and Continue"},
        {"authPageUserAgreement", u"User Agreement"},
        {"batchTranscriptMissingArgsTitle", u"Batch import"},
        {"batchTranscriptMissingArgsMessage", u"Missing batch import arguments"},
        {"bottomBarHome", u"Home"},
        {"bottomBarDiscover", u"Discover"},
        {"bottomBarWordBook", u"Words & Sentences"},
        {"bottomBarProfile", u"Profile"},
        {"settingsAutoScrollToLastPlayed", u"Auto-locate last played item on entry"},
        {"settingsAutoScrollToLastPlayedDescription",
         u"Automatically scroll to the last played item when opening folders and content sources."},
        {"announcementDismiss", u"Don't show again"},
        {"announcementLater", u"Later"},
        {"versionUpdateTitle", u"New Version Available"},
        {"newFeatures", u"New Features:"},
        {"updateNow", u"Update Now"},
        {"updateLater", u"Update Later"},
        {"windowsUpdateDownloadFailed", u"Download failed, please try again"},
        {"windowsUpdateDownloadingIndeterminate", u"Downloading update\u2026"},
        {"windowsUpdateLaunchingInstaller", u"Launching installer\u2026"},
        {"updateLinkCopied",
         u"Couldn't open the download page. The link is copied \u2014 paste it into your browser."},
        {"settingsAlreadyLatest", u"You're using the latest version"},
        {"settingsYoutubeEnhanced", u"YouTube Enhanced"},
        {"shortcutReserved",
         u"This key is reserved for navigation or system controls. Choose another shortcut."},
        {"shortcutSpace", u"Space"},
        {"folder", u"Folder"},
        {"contentBlockMainContent", u"Main content"},
        {"contentBlockAdvertisement", u"Ad"},
        {"contentBlockNonContent", u"Non-content"},
        {"contentBlockUncertain", u"Unclear"},
        {"expressionTypePhrasalVerb", u"Phrasal Verb"},
        {"expressionTypeGrammarPattern", u"Grammar Pattern"},
        {"ruvuzizUviruvTabTranscript", u"Transcript"},
        {"ruvuzizUviruvTabPractice", u"Practice"},
        {"ruvuzizUviruvTabRetelling", u"Retell"},
        {"ruvuzizUviruvTabPracticeOfflineHint", u"Practice requires a network connection"},
        {"playerSleepTimerEndOfTrackAutoCancelled", u"End-of-episode sleep timer turned off"},
        {"lastPosition", u"Last Position"},
        {"playFromStart", u"Play from start"},
        {"mediaLoading", u"Media loading..."},
        {"retry", u"Retry"},
        {"localFileNotFound", u"Local file expired, please upload again"},
        {"transcriptNoSubtitlesPlaybackHint",
         u"Transcription failed. You can still play the media."},
        {"confirm", u"Confirm"},
        {"clickToShowTranslate", u"Click to show translation"},
        {"clickToHideSubtitle", u"Hide subtitle"},
        {"changeSpeakerOffline", u"Changing speakers requires a network connection"},
        {"copiedToClipboard", u"Copied to clipboard"},
        {"networkConnectionError",
         u"Network connection failed, please check your network settings"},
        {"backToCurrent", u"Back to current"},
        {"playerControlSegment", u"Seg"},
        {"loopModeHint",
         u"Long press here to switch between single sentence, AB, segment, and full loop"},
        {"playerLoopModeCustomInputPlaceholder", u"Enter count (1-999)"},
        {"playerSubtitleSectionCaption", u"Original"},
        {"playerCloudSyncOriginalVideo", u"Original video"},
        {"scoreJudgmentNothing", u"Couldn't hear it"},
        {"sentencePracticeColorMissing", u"Skip"},
        {"authPageChinaPhoneOnly", u"Only Chinese mainland phone numbers are supported"},
        {"authPageSendFailed", u"Send failed"},
        {"serverError", u"Server error, please try again later"},
        {"noContent", u"No Content"},
        {"discoveryEveryoneListening", u"Everyone's Listening"},
        {"generateContentChooseLanguage", u"Choose Language"},
        {"sentencePracticePossibleMissingHint",
         u"Some words may have been skipped. Listen again to check."},
        {"scoreGroupAllWeak", u"Overall needs work"},
        {"scoreTrendFlat", u"Similar to last time, try slowing down"},
        {"linkableTypeReadTogether", u"Blend it"},
        {"scoreJaSokuonHint",
         u"\u300C\u3063\u300Dis a sokuon \u2014 pause briefly before the next sound"},
        {"scoreJaVowelGood", u"Long-vowel transitions feel natural"},
        {"sentenceSnipNoteOpen", u"Add or view a sentence note"},
        {"sentenceSnipRemoveWithNoteDescription",
         u"Its note will also be permanently deleted. This action can't be undone."},
        {"sentenceSnipNoteOptional", u"Optional \u2014 changes save automatically"},
        {"sentenceSnipTypeShort", u"S"},
        {"examTagKy", u"Kaoyan"},
        {"examTagTopik6", u"TOPIK 6"},
        {"wordBookFilterValueSeparator", u", "},
        {"wordBookFilterAllHint", u"Pick one more list to use \u201CIn all lists\u201D"},
        {"wordBookFilterOpIncludesAll", u"includes all"},
        {"subtitleExport", u"Export Script"},
        {"downloadLoadingQuality", u"Loading available video quality options\u2026"},
        {"downloadMergingMedia", u"Audio and video downloaded. Merging\u2026"},
        {"offlineListenNeedsAudio",
         u"Connect to the internet once to cache listening audio for downloaded videos. Your videos will stay downloaded."},
        {"listenEmpty", u"No transcripts are currently available for immersive listening."},
        {"sortNameAscending", u"Name A-Z"},
        {"libraryNameAscending", u"Name A\u2013Z"},
        {"smartSort", u"Smart Sort"},
        {"readerTocCurrentReading", u"Reading now"},
        {"settingsAccountDeleteConfirmCancel", u"Cancel"},
        {"settingsAccountDeleteConfirmTitle", u"Delete Account"},
        {"settingsAccountPhone", u"Phone"},
        {"settingsProxyTitle", u"Proxy"},
        {"shortcutTabListen", u"Listening"},
        {"playSpeedNoPersistent", u"Not set"},
        {"settingsTranscriptionDefaultNone", u"Not set"},
        {"transcript", u"Transcripting"},
        {"zh", u"Mandarin"},
        {"yue", u"Cantonese"},
        {"simplifiedChinese", u"Simplified Chinese"},
        {"abLoop", u"AB Loop"},
        {"appName", u"Brisko"},
        {"slogan", u"Listen and understand. Start with Brisko."},
        {"proxyStatusNotTested", u"http: not tested"},
        {"proxyCredentialsSection", u"CREDENTIALS (OPTIONAL)"},
        {"youtubeError150EmbedInstructions",
         u"Open the video on the YouTube website and select Share \u2192 Embed."},
        {"shortcutReviewExercise",
         u"Exercise (fixed): choose 1\u20134 / Num 1\u20134 / A\u2013D; continue with Enter / Num Enter or Space"},
        {"transcriptWaitTipSpeed",
         u"Drop to 0.75\u00D7 until you can hear every word, then work back up to full speed."},
    };
    const AppLocalizationsEn english;
    for (const auto &entry : quoted) {
        const int id = AppLocalizations::messageId(QLatin1StringView(entry.key));
        ASSERT_GE(id, 0) << entry.key;
        EXPECT_EQ(english.message(id), text(entry.text)) << entry.key;
    }
}

TEST(EnglishCatalog, FormattedMessagesBuildTheQuotedTexts)
{
    const AppLocalizationsEn l10n;
    const std::vector<std::pair<QString, QString>> cases = {
        {l10n.speakerLabel(3), text(u"Speaker 3")},
        {l10n.autoSkippedContent(l10n.contentBlockAdvertisement()), text(u"Skipped Ad")},
        {l10n.changelogTitle(QStringLiteral("2.1.0")), text(u"Changelog v2.1.0")},
        {l10n.latestVersion(QStringLiteral("2.1.0")), text(u"Latest Version: 2.1.0")},
        {l10n.windowsUpdateDownloading(QStringLiteral("42")),
         text(u"Downloading update\u2026 42%")},
        {l10n.shortcutConflict(QStringLiteral("Play / Pause")),
         text(
             u"Already used by \u201cPlay / Pause\u201d in the same context. Choose another shortcut.")},
        {l10n.playerCloudSyncMediaStatus(QStringLiteral("notUploaded"),
                                         l10n.playerCloudSyncOriginalAudio()),
         text(u"Original audio: not uploaded to the cloud")},
        {l10n.scoreGroupSomeWeak(text(u"\u300cgood\u300d")),
         text(u"\u300cgood\u300d still needs work")},
        {l10n.scoreCharFocusHint(QStringLiteral("ni"), QStringLiteral("hao")),
         text(u"ni are correct; focus on practising hao.")},
        {l10n.scoreJaVowelHint(text(u"\u304a")),
         text(
             u"\u300c\u304a\u304a\u300d\u2014 extend matching adjacent vowels as one long vowel, don't break them")},
        {l10n.sentenceSnipTranscriptCount(4), text(u"4 saved sentences from this video")},
        {l10n.sentenceSnipSourcePosition(QStringLiteral("01:05")), text(u"at 01:05")},
        {l10n.sentenceSnipSavedRelative(QStringLiteral("yesterday")), text(u"saved yesterday")},
        {l10n.wordBookFilterOpIsDesc(QStringLiteral("B2")), text(u"Only show B2")},
        {l10n.wordBookFilterOpAllDesc(QStringLiteral("IELTS, TOEFL")),
         text(u"Only show words in all of IELTS, TOEFL")},
        {l10n.wordBookFilterValueCount(3), text(u"3 selected")},
        {l10n.wordBookFilterOperatorTitle(QStringLiteral("Level")), text(u"Level match")},
        {l10n.downloadVideoQuality(QStringLiteral("720p")), text(u"720p video")},
        {l10n.downloadOnlyMedia(l10n.filterAudio()),
         text(u"Download Audio without new translations")},
        {l10n.downloadTranslateMedia(l10n.filterVideo()),
         text(u"Translate subtitles and download Video")},
        {l10n.downloadBytesCompleted(QStringLiteral("3.2 MB")), text(u"Downloaded 3.2 MB")},
        {l10n.episodesCount(QStringLiteral("12")), text(u"12 episodes")},
        {l10n.offlineClearRemaining(2),
         text(u"2 downloads could not be removed. Try again later.")},
        {l10n.homeOfflineDownloadsCount(3), text(u"My downloads (3)")},
        {l10n.listenListTranscriptCount(5), text(u"5 items")},
        {l10n.listenSelectedCount(2), text(u"2 selected")},
        {l10n.deleteConfirm(QStringLiteral("1")),
         text(
             u"Are you sure you want to delete the selected 1 items? \nPlayback and learning progress cannot be "
             u"restored after deletion")},
        {l10n.batchTranscriptProgressLabel(3, 10), text(u"3 / 10 processed")},
        {l10n.proxyStatusConnected(42), text(u"http: connected (ping: 42 ms)")},
        {l10n.proxyConnectionOk(42), text(u"Connection OK in 42ms")},
        {l10n.baiduNetdiskCurrentAccount(QStringLiteral("Lee")), text(u"Baidu Netdisk: Lee")},
        {l10n.contentBatchDeleteResult(3, 1), text(u"Deleted 3 items; 1 items were not deleted.")},
        {l10n.wordMasteryResult(4, l10n.wordBookTabMastered()),
         text(u"Marked 4 items as Mastered.")},
        {l10n.wordMasteryPartial(3, 2), text(u"3 succeeded, 2 unfinished.")},
        {l10n.wordMasteryAlready(l10n.wordBookTabUnmastered()), text(u"Already all Unmastered")},
        {l10n.authPageSendVerifyTips(QStringLiteral("59")), text(u"59 seconds later retry")},
        {l10n.generatedAudioProcessingFailed(QStringLiteral("123")),
         text(
             u"Audio processing failed. Contact support with content ID 123 before generating again.")},
        {l10n.totalWatchTime(QStringLiteral("0")), text(u"Total study time 0 minutes")},
        {l10n.ocrImportRecognitionProgress(2, 5), text(u"2 of 5 images recognized")},
        {l10n.settingsDeviceLogoutContent(QStringLiteral("Pixel 8")),
         text(u"Are you sure you want to log out \"Pixel 8\"?")},
        {l10n.wordCardDeleteWordConfirm(QStringLiteral("apple")),
         text(u"Are you sure you want to delete the word \"apple\"?")},
        {l10n.updated(QStringLiteral("Mar 3")), text(u"Mar 3 Updated")},
        {l10n.aiSentenceQuickQuestionTooLong(50), text(u"Use 50 characters or fewer")},
        {l10n.ttsLanguageUnsupported(QStringLiteral("Thai")),
         text(u"Text-to-speech is not available for Thai.")},
        {l10n.reviewFreeMenuDescription(20), text(u"Ignores due dates, 20 per set")},
        {l10n.settingsLearningCommunityTitle(QStringLiteral("Japanese")),
         text(u"Japanese learning group")},
    };
    for (std::size_t index = 0; index < cases.size(); ++index)
        EXPECT_EQ(cases[index].first, cases[index].second) << "case " << index;
}

TEST(EnglishCatalog, SharedNamesReadTheMessageTheyStandFor)
{
    const AppLocalizationsEn l10n;
    const std::vector<std::pair<QString, QString>> cases = {
        {l10n.cancel(), text(u"Cancel")},
        {l10n.dialogCancel(), text(u"Cancel")},
        {l10n.reset(), text(u"Reset")},
        {l10n.custom(), text(u"Custom")},
        {l10n.selectAll(), text(u"Select All")},
        {l10n.settingsAccountDelete(), text(u"Delete Account")},
        {l10n.settingsAccountGoogleUnlinked(), text(u"Unlinked")},
        {l10n.settingsPhoneLabel(), text(u"Phone")},
        {l10n.settingsLanguage(), text(u"Language")},
        {l10n.shortcutsClose(), text(u"Close")},
        {l10n.shortcutScopeListen(), text(u"Listening")},
        {l10n.proxyToggleTitle(), text(u"Proxy")},
        {l10n.settingsProxyNotSet(), text(u"Not set")},
    };
    for (std::size_t index = 0; index < cases.size(); ++index)
        EXPECT_EQ(cases[index].first, cases[index].second) << "case " << index;
}

} // namespace
