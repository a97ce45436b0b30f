/* A host written in C: it loads the module with dlopen, finds its exports with dlsym and calls
 * them in the order its scenario names, then leaves main without ever deleting its QApplication
 * (a C program cannot: the application object comes from a small C++ helper library that makes
 * it with new). Exit status 0 when the scenario ran to its end; a failure the module raised ends
 * the process through the helper's terminate handler, with the message on stderr. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef void (*DBSyncFn)(void*, void*, void*);
typedef void (*RelatorioFn)(void*, unsigned char);
typedef void (*LibExitFn)(void);
typedef void (*VoidFn)(void);
typedef void* (*SessaoFn)(const char*);

static void* simbolo(void* biblioteca, const char* nome)
{
    void* s = dlsym(biblioteca, nome);
    if (!s)
        fprintf(stderr, "chost: %s: %s\n", nome, dlerror());
    return s;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: chost SCENARIO HELPER MODULE SQLITE_FOLDER\n");
        return 64;
    }
    const char* cenario = argv[1];
    void* ajudante = dlopen(argv[2], RTLD_NOW | RTLD_GLOBAL);
    if (!ajudante) {
        fprintf(stderr, "chost: %s\n", dlerror());
        return 1;
    }
    VoidFn aplicacao = (VoidFn)simbolo(ajudante, "chost_aplicacao");
    SessaoFn sessao = (SessaoFn)simbolo(ajudante, "chost_sessao");
    VoidFn fecharModais = (VoidFn)simbolo(ajudante, "chost_fechar_modais");
    VoidFn eventos = (VoidFn)simbolo(ajudante, "chost_eventos");
    if (!aplicacao || !sessao || !fecharModais || !eventos)
        return 1;

    /* Every scenario but one has its application before the module loads, as a host must. */
    const int semAplicacao = strcmp(cenario, "dbsync-sem-aplicacao") == 0;
    if (!semAplicacao)
        aplicacao();
    void* handle = semAplicacao ? NULL : sessao(argv[4]);
    if (!semAplicacao && !handle)
        return 1;

    void* modulo = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        fprintf(stderr, "chost: %s\n", dlerror());
        return 1;
    }
    DBSyncFn DBSync = (DBSyncFn)simbolo(modulo, "DBSync");
    RelatorioFn relatorio = (RelatorioFn)simbolo(modulo, "Ex_F_REstornoConsumoProprio");
    LibExitFn LibExit = (LibExitFn)simbolo(modulo, "LibExit");
    if (!DBSync || !relatorio || !LibExit)
        return 1;

    if (strcmp(cenario, "ordem-nao-modal") == 0) {
        DBSync(NULL, handle, NULL);
        relatorio(NULL, 0);
        eventos();
        LibExit();
    } else if (strcmp(cenario, "ordem-modal") == 0) {
        DBSync(NULL, handle, NULL);
        fecharModais();
        relatorio(NULL, 1);
        LibExit();
    } else if (strcmp(cenario, "sem-libexit") == 0) {
        /* nothing: load, then exit */
    } else if (strcmp(cenario, "dbsync-sem-libexit") == 0) {
        DBSync(NULL, handle, NULL);
    } else if (strcmp(cenario, "libexit-duas-vezes") == 0) {
        DBSync(NULL, handle, NULL);
        LibExit();
        LibExit();
    } else if (strcmp(cenario, "dbsync-sem-aplicacao") == 0) {
        DBSync(NULL, NULL, NULL);
    } else if (strcmp(cenario, "dbsync-apos-libexit") == 0) {
        DBSync(NULL, handle, NULL);
        LibExit();
        DBSync(NULL, handle, NULL);
    } else if (strcmp(cenario, "janela-aberta") == 0) {
        DBSync(NULL, handle, NULL);
        relatorio(NULL, 0);
        eventos();
    } else if (strcmp(cenario, "janela-aberta-dlclose") == 0) {
        /* unloaded while the host runs on: the windows go with the module */
        DBSync(NULL, handle, NULL);
        relatorio(NULL, 0);
        eventos();
        LibExit();
        dlclose(modulo);
        eventos();
    } else if (strcmp(cenario, "dlclose-sem-libexit") == 0) {
        DBSync(NULL, handle, NULL);
        relatorio(NULL, 0);
        eventos();
        dlclose(modulo);
        eventos();
    } else {
        fprintf(stderr, "chost: unknown scenario %s\n", cenario);
        return 64;
    }
    printf("chost: %s done\n", cenario);
    fflush(stdout);
    return 0;
}
