/*
 * Checks the corrections tab's captions, its choice and term signals, and the operand menu with
 * the manual factor. Captions show each coefficient with five decimals using the given number
 * format's decimal separator, and plain "0" after showZeroCoefficients. The manual factor's
 * accepted values depend on the operand chosen in the menu.
 */
#include "app/cooler/CorrectionsTab.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zm::app {
namespace {

TEST(CorrectionsTab, CaptionsShowTheCoefficientsInFixedFiveFive) {
    CorrectionsTab tab;
    // With ',' as the decimal separator, 0.0180883 rounds to "0,01809" and 0.0089928 to "0,00899";
    // 1.0269 is padded to "1,02690".
    tab.showCoefficients(1.0269, 0.0180883, 0.00123, 0.0089928, NumberFormat{',', '.'});
    EXPECT_EQ(tab.choiceButton(0)->text(), "Default = 1,02690");
    EXPECT_EQ(tab.termBox(0)->text(), "Inter-pellets input = 0,01809");
    EXPECT_EQ(tab.termBox(1)->text(), "Joule heating = 0,00123");
    EXPECT_EQ(tab.termBox(2)->text(), "Leading wires = 0,00899");
    tab.showZeroCoefficients();
    EXPECT_EQ(tab.choiceButton(0)->text(), "Default = 0");
    EXPECT_EQ(tab.termBox(1)->text(), "Joule heating = 0");
}

TEST(CorrectionsTab, ChoicesAndTermsAreReportedAndManualShowsTheOperand) {
    CorrectionsTab tab;
    // The tab is shown because isVisible reports false for any widget whose window is hidden.
    tab.show();
    QSignalSpy choices(&tab, &CorrectionsTab::choiceChanged);
    QSignalSpy terms(&tab, &CorrectionsTab::termChanged);
    tab.setChoice(0);
    EXPECT_FALSE(tab.operandButton()->isVisible());
    QTest::mouseClick(tab.choiceButton(1), Qt::LeftButton);
    EXPECT_EQ(tab.choice(), 1);
    EXPECT_TRUE(tab.operandButton()->isVisible());
    // Two choice signals: one from setChoice(0) and one from the click on choice 1.
    ASSERT_EQ(choices.count(), 2);
    EXPECT_EQ(choices.at(1).at(0).toInt(), 1);

    tab.setTermOn(1, true);
    // Disabling joule heating greys its box but adds no term signal; the single one counted comes
    // from setTermOn.
    tab.setJouleHeatingEnabled(false);
    EXPECT_FALSE(tab.termBox(1)->isEnabled());
    ASSERT_EQ(terms.count(), 1);
    EXPECT_EQ(terms.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(terms.at(0).at(1).toBool());
}

TEST(CorrectionsTab, OperandMenuAndZeroFactor) {
    CorrectionsTab tab;
    QSignalSpy operands(&tab, &CorrectionsTab::operandChanged);
    QSignalSpy coefs(&tab, &CorrectionsTab::manualCoefChanged);
    EXPECT_EQ(tab.operand(), kOperandMultiplication);
    // Under multiplication a zero factor is turned into 1; after switching to addition, zero is
    // kept.
    tab.manualCoefEdit()->setValue(0.0);
    EXPECT_DOUBLE_EQ(tab.manualCoefEdit()->value(), 1.0) << "a zero factor stands for 1";

    const auto items = tab.operandButton()->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "addition");
    items[0]->trigger();
    EXPECT_EQ(tab.operand(), kOperandAddition);
    tab.manualCoefEdit()->setValue(0.0);
    EXPECT_DOUBLE_EQ(tab.manualCoefEdit()->value(), 0.0) << "adding zero is allowed";
    EXPECT_EQ(operands.count(), 1);
    EXPECT_DOUBLE_EQ(coefs.back().at(0).toDouble(), 0.0);
}

}  // namespace
}  // namespace zm::app
