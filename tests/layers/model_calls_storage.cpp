// Must not link: the models' layer does not link the storage layer, so a storage function reached
// without its header stays unresolved.
#include <QString>

namespace velmo {
QString resolveAppStorageDir();
}

int main()
{
    return velmo::resolveAppStorageDir().isEmpty() ? 0 : 1;
}
