"""The library's classes under their own names, for hosts that port code
written against them: CGas (humid air) and the classes derived from it
(CAzoto, CArgon, CIdrogeno, CMetano, CVapore, the solvents, CGenGas and
CMiscela with AddComponent), and the property record liq.

Each call goes straight to the class: the same numbers, the same sentinels
(-99 not available, -999 no physical state, -100 no dew point), the units of
the classes (t °C, ur %, p bar, kPa, g/kg, J/kg). The classes cannot be
subclassed from Python; the library's exceptions (an empty slot of a
mixture) arrive as ValueError.

    >>> from humidgas.legacy import CGas
    >>> CGas().ClTBulboUmido(20, 50, 1.0)
    13.76373291015625
"""

from humidgas._humidgas import (
    CAcetone,
    CArgon,
    CAzoto,
    CDecalin,
    CDicloroMetano,
    CDimetilBenzene,
    CDMF,
    CEptano,
    CEtanolo,
    CEtilAcetato,
    CGas,
    CGenGas,
    CIdrogeno,
    CIsoPropanolo,
    CMetano,
    CMetanolo,
    CMetilAcetato,
    CMiscela,
    CPentano,
    CPercloroEtilene,
    CTricloroetilene,
    CToluene,
    CVapore,
    liq,
)

__all__ = [
    "CAcetone", "CArgon", "CAzoto", "CDecalin", "CDicloroMetano", "CDimetilBenzene", "CDMF",
    "CEptano", "CEtanolo", "CEtilAcetato", "CGas", "CGenGas", "CIdrogeno", "CIsoPropanolo",
    "CMetano", "CMetanolo", "CMetilAcetato", "CMiscela", "CPentano", "CPercloroEtilene",
    "CTricloroetilene", "CToluene", "CVapore", "liq",
]
