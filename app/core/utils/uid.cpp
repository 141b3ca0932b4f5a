#include "core/utils/uid.h"

#include <QRandomGenerator>

namespace velmo {

QString Uid::get()
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    static_assert(sizeof(alphabet) - 1 == 64);
    QRandomGenerator *random = QRandomGenerator::system();
    QString id(length, Qt::Uninitialized);
    for (QChar &character : id)
        character = QLatin1Char(alphabet[random->bounded(64)]);
    return id;
}

} // namespace velmo
