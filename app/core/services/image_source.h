#pragma once

// Where an image view gets the local file of an image address from. A cache service implements
// it; the view sees only this.

#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

class ImageSource
{
public:
    virtual ~ImageSource() = default;
    // The path of a local file holding the image at the address; throws when it cannot be had.
    virtual QCoro::Task<QString> imageFile(QString url) = 0;
};

} // namespace velmo
