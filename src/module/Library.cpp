#include "Library.h"

#include "errors/TF_Erro.h"
#include "frame/SessionFunctions.h"
#include "frame/TDataModule_Library.h"
#include "jsonmap/MapaCampos.h"
#include "reportwindow/TF_REstornoConsumoProprio.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "ui/Dialogs.h"
#include "ui/ModuleApp.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <stdexcept>

namespace {

// Where the module stands between load and unload: its windows need the host's QApplication,
// and nothing but unloading may follow LibExit.
enum class Estado { Carregada, Recusada, Finalizada };
Estado g_estado = Estado::Recusada;

const char* const kSemAplicacao =
    "O módulo de relatórios foi carregado sem uma QApplication: o programa anfitrião precisa criar a sua "
    "QApplication antes de carregar o módulo.";
const char* const kFinalizada =
    "O módulo de relatórios já foi finalizado (LibExit): nenhuma função do módulo pode ser chamada depois dele.";

// An export called where the module cannot serve it is refused with a message the host can show.
void exigeCarregada()
{
    if (g_estado == Estado::Recusada)
        throw std::logic_error(kSemAplicacao);
    if (g_estado == Estado::Finalizada)
        throw std::logic_error(kFinalizada);
}

// Set when the process exits: the library's statics go in exit()'s handlers, before the loader
// runs the unload, while a dlclose runs the unload first. At process exit the host's
// QApplication may still exist (a C host, or one made with new) with Qt's own statics already
// gone, so nothing Qt-related may run then.
bool g_processoSaindo = false;
struct MarcaSaida {
    ~MarcaSaida() { g_processoSaindo = true; }
} g_marcaSaida;

// The module's windows and data module go while Qt is whole: at LibExit, or when the host's
// QApplication is destroyed (a post routine runs at the start of its destructor).
void liberarJanelas();

void aoFecharAplicacao() { liberarJanelas(); }

bool qtInteiro() { return !g_processoSaindo && QCoreApplication::instance() && !QCoreApplication::closingDown(); }

template <typename W> W* criarJanela()
{
    auto* w = new W();
    ui::ModuleApp::instance().adopt(w);
    return w;
}

template <typename T> void liberar(T*& global)
{
    T* object = global;
    global = nullptr; // cleared before its object goes
    delete object;
}

// The report window opened last that is still on screen, other than `nova`.
const QWidget* ultimaJanelaAberta(const QWidget* nova)
{
    const QList<QWidget*> janelas = ui::ModuleApp::instance().ownedWindows();
    for (auto it = janelas.crbegin(); it != janelas.crend(); ++it)
        if (*it != nova && (*it)->isVisible() && qobject_cast<TF_REstornoConsumoProprio*>(*it))
            return *it;
    return nullptr;
}

void liberarJanelas()
{
    liberar(F_PesquisaGlobal);
    liberar(F_PesquisaGlobal2);
    liberar(F_PesquisaGlobal5);
    liberar(F_PesquisaGlobal5Report);
    liberar(F_Erro);
    liberar(DataModule_Library);
    F_REstornoConsumoProprio = nullptr;
    ui::ModuleApp::shutdown(); // the report windows still open, the hidden window, Qt's catalogue
}

} // namespace

void InicializaBiblioteca()
{
    CriarMapasCampos();
    // Widgets cannot exist before the host's QApplication: creating one would abort the host.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        g_estado = Estado::Recusada;
        qWarning("%s", kSemAplicacao);
        return;
    }
    g_estado = Estado::Carregada;
    qRemovePostRoutine(aoFecharAplicacao);
    qAddPostRoutine(aoFecharAplicacao);
    ui::ModuleApp& app = ui::ModuleApp::instance();
    app.setQtLanguage(1); // until DBSync names the session's language
    F_PesquisaGlobal = criarJanela<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = criarJanela<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = criarJanela<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = criarJanela<TF_PesquisaGlobal5Report>();
    F_Erro = criarJanela<TF_Erro>();
    DataModule_Library = new TDataModule_Library(&app);
    app.setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void SincronizarBanco(const void* handle)
{
    exigeCarregada();
    ui::ModuleApp& app = ui::ModuleApp::instance();
    app.ensureHiddenWindow();
    app.setExceptionHandler([](QObject* sender, const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            ui::Dialogs::error(nullptr, ui::messageOf(e));
    });
    db::Database& database = DataModule_Library->Database1();
    database.close();
    database.attachHandle(handle);
    const QString texto = LerParametrosSessao();
    database.detachHandle();
    database.setParams(db::ParamList::fromText(texto));
    database.attachHandle(handle);
    bool ok = false;
    int idioma = database.params().value(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        idioma = 1;
    DataModule_Library->siLangDispatcher_Main().setActiveLanguage(idioma);
    app.setQtLanguage(idioma);
}

void AbrirRelatorioEstornos(bool modal)
{
    exigeCarregada();
    auto* janela = new TF_REstornoConsumoProprio();
    ui::ModuleApp::instance().adopt(janela);
    F_REstornoConsumoProprio = janela;
    // A window opened while another is on screen cascades from it instead of covering it.
    if (const QWidget* anterior = ultimaJanelaAberta(janela))
        ui::cascadeFrom(janela, anterior);
    janela->Exibir(modal);
}

void FinalizarBiblioteca()
{
    if (g_estado == Estado::Carregada)
        g_estado = Estado::Finalizada;
    // A second LibExit, or one after the host's QApplication went, has nothing left to free.
    if (qtInteiro())
        liberarJanelas();
}

void DescarregarBiblioteca()
{
    // Unloaded by dlclose while the host runs: the windows go now, and the post routine must not
    // outlive the code it points to. At process exit (the host's QApplication never deleted) Qt
    // is no longer whole: the windows are left to the system with the rest of the process.
    if (qtInteiro()) {
        qRemovePostRoutine(aoFecharAplicacao);
        liberarJanelas();
    }
    LiberarMapasCampos();
}
