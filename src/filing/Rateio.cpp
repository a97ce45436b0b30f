#include "Rateio.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace filing {

QList<Centavos> ratear(Centavos total, const QList<Centavos>& bases)
{
    __int128 soma = 0;
    for (Centavos b : bases) {
        if (b < 0)
            return {};
        soma += b;
    }
    if (total < 0 || soma == 0)
        return {};
    QList<Centavos> partes;
    partes.reserve(bases.size());
    std::vector<__int128> restos;
    restos.reserve(bases.size());
    Centavos distribuido = 0;
    for (Centavos b : bases) {
        const __int128 produto = static_cast<__int128>(total) * b;
        partes << static_cast<Centavos>(produto / soma);
        restos.push_back(produto % soma);
        distribuido += partes.back();
    }
    std::vector<int> ordem(bases.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) { return restos[a] > restos[b]; });
    // Fewer cents are missing than there are bases: each cut lost less than one.
    for (Centavos falta = total - distribuido, i = 0; falta > 0; --falta, ++i)
        ++partes[ordem[static_cast<std::size_t>(i)]];
    return partes;
}

} // namespace filing
