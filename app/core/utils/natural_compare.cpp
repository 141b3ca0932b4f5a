#include "core/utils/natural_compare.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace velmo {
namespace {

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

QList<QStringView> tokens(const QString &text)
{
    QList<QStringView> result;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i == text.size() || isAsciiDigit(text.at(i)) != isAsciiDigit(text.at(start))) {
            result.append(QStringView(text).mid(start, i - start));
            start = i;
        }
    }
    return result;
}

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareNumbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return sign(a.size() - b.size());
    return sign(a.compare(b));
}

int compareTokens(QStringView a, QStringView b, Qt::CaseSensitivity caseSensitivity)
{
    if (isAsciiDigit(a.front()) && isAsciiDigit(b.front()))
        return caseSensitivity == Qt::CaseInsensitive ? compareNumbers(a, b) : 0;
    return sign(a.compare(b, caseSensitivity));
}

} // namespace

int compareAlphaNatural(const QString &a, const QString &b)
{
    const QList<QStringView> left = tokens(a);
    const QList<QStringView> right = tokens(b);
    const qsizetype shared = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (const int order = compareTokens(left.at(i), right.at(i), Qt::CaseInsensitive))
            return order;
    }
    if (left.size() != right.size())
        return sign(left.size() - right.size());
    // Equal but for case: the text tokens' characters decide, so the order does not depend on the
    // order the names came in.
    for (qsizetype i = 0; i < shared; ++i) {
        if (const int order = compareTokens(left.at(i), right.at(i), Qt::CaseSensitive))
            return order;
    }
    return 0;
}

} // namespace velmo
