// A host that loads the module without creating a QApplication first: "none" makes no application
// object at all, "core" a QCoreApplication. Calls DBSync and prints what it raised (exit status 3),
// or exits with 0 when it raised nothing. A module that created its windows anyway would abort.
#include "HostSession.h"

#include <QCoreApplication>
#include <QLibrary>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "none") != 0 && std::strcmp(argv[1], "core") != 0)) {
        std::fprintf(stderr, "usage: module_without_app none|core MODULE\n");
        return 64;
    }
    std::unique_ptr<QCoreApplication> app;
    if (std::strcmp(argv[1], "core") == 0)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QLibrary library;
    int status = 0;
    try {
        const ModuleExports module = loadModule(library, QString::fromLocal8Bit(argv[2]));
        try {
            module.DBSync(nullptr, nullptr, nullptr);
        } catch (const std::exception& e) {
            std::printf("%s\n", e.what());
            status = 3;
        }
        module.LibExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    library.unload();
    return status;
}
