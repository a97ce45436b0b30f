/*
 * Splits an amount over weights in integer cents, through a list of positions sorted by remainder
 * that leaves the shares in the order of the bases. With 1,00 over three bases of 1,00, each
 * quotient is 100 × 100 / 300 = 33 with remainder 100; 99 cents are out, and the missing one goes
 * to the first base: 34, 33, 33.
 */
#include "Rateio.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace filing {

using decimal::Decimal;

QList<Decimal> ratear(const Decimal& total, const QList<Decimal>& bases)
{
    // Worked out in whole cents, where the largest remainder is an integer's remainder.
    std::vector<std::int64_t> centavos;
    centavos.reserve(static_cast<std::size_t>(bases.size()));
    __int128 soma = 0;
    for (const Decimal& b : bases) {
        const std::optional<std::int64_t> c = b.rounded(2).units(2);
        if (!c || *c < 0)
            return {};
        centavos.push_back(*c);
        soma += *c;
    }
    const std::optional<std::int64_t> totalCentavos = total.rounded(2).units(2);
    // An empty list of bases ends here too, since its sum is 0; the divisions below rely on a sum
    // above 0.
    if (!totalCentavos || *totalCentavos < 0 || soma == 0)
        return {};
    std::vector<std::int64_t> partes;
    partes.reserve(centavos.size());
    std::vector<__int128> restos;
    restos.reserve(centavos.size());
    std::int64_t distribuido = 0;
    for (std::int64_t b : centavos) {
        // Two 64-bit cent amounts can multiply to more than 64 bits, so one is widened before the
        // product.
        const __int128 produto = static_cast<__int128>(*totalCentavos) * b;
        partes.push_back(static_cast<std::int64_t>(produto / soma));
        restos.push_back(produto % soma);
        distribuido += partes.back();
    }
    std::vector<std::size_t> ordem(centavos.size());
    std::iota(ordem.begin(), ordem.end(), std::size_t(0));
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return restos[a] > restos[b]; });
    // Fewer cents are missing than there are bases: each cut lost less than one.
    for (std::int64_t falta = *totalCentavos - distribuido, i = 0; falta > 0; --falta, ++i)
        ++partes[ordem[static_cast<std::size_t>(i)]];
    QList<Decimal> out;
    out.reserve(bases.size());
    for (std::int64_t p : partes)
        out << Decimal::fromScaled(p, 2);
    return out;
}

} // namespace filing
