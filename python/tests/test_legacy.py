"""humidgas.legacy: the classes under their own names."""

import pytest

from humidgas import legacy
from humidgas.legacy import CAcetone, CAzoto, CGas, CGenGas, CMiscela, liq


def test_reference_values_of_humid_air():
    air = CGas()
    assert air.ClTBulboUmido(20, 50, 1.0) == 13.76373291015625
    assert air.ClUmAss(20, 50, 1.01325) == pytest.approx(7.285, abs=5e-4)
    assert air.ClRappPesi() == 0.622
    assert air.ClTRug1(20, 0, 1.01325) == -100  # the sentinel, as the class gives it
    assert air.ClTempSat(2.0) == -99


def test_every_class_of_the_library_is_there_and_answers():
    names = [n for n in legacy.__all__ if n.startswith("C")]
    assert len(names) == 23
    for name in names:
        gas = getattr(legacy, name)()
        assert isinstance(gas, CGas)
        gas.PesoMolecolare()
        gas.Proprieta(20, 50, 1.01325)
    assert CAzoto().m_IDDescr == 52050 and CAcetone().TempBoll() == pytest.approx(56, abs=1)


def test_a_mixture_is_built_with_add_component():
    m = CMiscela()
    m.AddComponent(2, 1.0)
    m.AddComponent(105, 0.1)
    assert m.GetComponentIDDescr(0) == 52050 and m.ClPesoTotale() == pytest.approx(1.1)
    # The mixture is the class the engineering API answers acetone in nitrogen with.
    import humidgas
    s = humidgas.state("nitrogen", "acetone", t=20, rh=50)
    assert m.ClUmAss(20, 50, 1.01325) == float(s["absolute_humidity_g_per_kg"])


def test_the_library_s_exception_arrives_as_value_error():
    with pytest.raises(ValueError):
        CMiscela().GetComponentIDDescr(0)
    with pytest.raises(ValueError):
        CMiscela().GetComponentName(3)


def test_a_user_defined_gas_answers_its_record():
    prop = liq()
    prop.CaloreSpecifico, prop.Densita, prop.Viscosita, prop.Conducivita = 1500, 2.5, 2e-5, 0.03
    gas = CGenGas()
    gas.SetProperty(prop)
    assert gas.CaloreSpecifico(20, 50, 1) == 1500 and gas.Proprieta(0, 0, 1).Densita == 2.5


@pytest.mark.parametrize("base", [CGas, CAzoto, CMiscela])
def test_the_classes_cannot_be_subclassed(base):
    with pytest.raises(TypeError):
        type("Derived", (base,), {})
