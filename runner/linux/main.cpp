#include "linux_host_platform.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmorakinto"));
    QApplication::setOrganizationName(QStringLiteral("Brisko"));
    velmo::runner::LinuxHostPlatform platform(argc, argv);
    return velmo::runner::RunHost(platform);
}
