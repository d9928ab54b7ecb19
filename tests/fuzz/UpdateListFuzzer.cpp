// Fuzz target: the updater's server list, read and turned into downloads.
// Whatever the list says, every download stays below the staging folder
// under a bare file name.
#include "FuzzSupport.h"

#include "updater/ReadUpdateXml.h"
#include "updater/UpdateFlow.h"
#include "updater/UpdaterContext.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    static const QString program = [] {
        const QString folder = QString::fromStdString(quorvia_fuzz::scratchFolder()) + "/Quorvia/selector";
        QDir().mkpath(folder);
        QFile local(folder + "/../data/a.txt");
        QDir().mkpath(folder + "/../data");
        if (local.open(QIODevice::WriteOnly))
            local.write("local");
        return folder;
    }();
    UpdaterContext& context = UpdaterContext::instance();
    context.programFolder = program;
    context.applicationName = "Quorvia_selector";
    context.settings = UpdateSettings();
    QFile list(program + "/updata_net.xml");
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    list.write(reinterpret_cast<const char*>(data), qint64(size));
    list.close();
    const QString staging = QDir::cleanPath(program + "/updata") + "/";
    for (const UpdateEntry& entry : getUpdateList()) {
        const QString target = QDir::cleanPath(entry.path + entry.name);
        if (!target.startsWith(staging) || entry.name.contains('/') || entry.name.contains('\\') || entry.name == "." ||
            entry.name == "..")
            std::abort(); // a download that leaves the staging folder
    }
    cleanUpdateFiles(program);
    return 0;
}
