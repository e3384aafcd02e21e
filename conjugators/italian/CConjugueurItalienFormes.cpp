// What the form rules of the three groups share.
#include "CConjugueurItalien.h"
#include "CConjugueurItalienRegles.h"

// The stem "..." with an empty ending is the mark that FormeContientInexistante looks for.
void CConjugueurItalien::FormeInexistante()
{
    m_strRadical = "...";
    m_strTerminaison.Empty();
}

void CConjugueurItalien::PassatoRemotoForte(int personne, int n, const CString& s)
{
    // Only io, egli and essi of the passato remoto change: prend with n 2 and s "s" gives presi,
    // prese, presero.
    if (m_nIndexTemps != ReglesItaliennes::kPassatoRemoto || !m_bPersonneIoEgliEssi) return;
    m_strRadical = SansFin(m_strRadical, n);
    m_strTerminaison = s + (personne == 0 ? "i" : personne == 2 ? "e" : "ero");
}
