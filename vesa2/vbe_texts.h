/// \file
/// The driver's French texts, stored as code page 437, and the texts built
/// from numbers. Touches no hardware: also built for the host.
#pragma once
#include <stdint.h>
#include "rt/cp437.h"
#include "rt/short_text.h"

///@{
/// The fatal report's fixed parts, and the most of a context and of a
/// message it shows.
constexpr auto ReportError = Cp437("Erreur ");
constexpr auto ReportVesa = Cp437("VESA");
constexpr auto ReportDuring = Cp437(" lors de ");
constexpr auto ReportColon = Cp437(" :");
constexpr auto ReportArrow = Cp437("└> ");
constexpr auto ReportStop = Cp437(".");
constexpr uint8_t ReportContextMax = 57;
constexpr uint8_t ReportMessageMax = 76;
///@}

///@{
/// The texts of the result words (VbeStatusText).
constexpr auto ResultOk = Cp437("Aucune erreur!");
constexpr auto ResultZero = Cp437("Erreur=0 ! Si vous lisez ce message, le programme est bogué");
constexpr auto ResultFailed = Cp437("Appel de fonction échoué");
constexpr auto ResultUnsupported = Cp437("Fonction non supporté par la carte vidéo ou l'écran");
constexpr auto ResultInvalid = Cp437("Fonction invalide dans ce mode vidéo");
constexpr auto ResultUnknown = Cp437("Erreur VESA inconnue (");
///@}

///@{
/// The contexts and messages of the driver's fatal reports: a context
/// follows " lors de ", a message follows the arrow.
constexpr auto ContextModeInfo = Cp437("la lecture des informations sur le mode vidéo ");
constexpr auto ContextModeSetup = Cp437("l'initialisation du mode vidéo ");
constexpr auto MessageBadModeInfo = Cp437("Information sur le mode vidéo ou mode vidéo incorrect");
constexpr auto MessageNoReadable = Cp437("Aucune fenêtre lisible");
constexpr auto MessageNoWriteable = Cp437("Aucune fenêtre écrisible");
constexpr auto ContextVbeInfo =
    Cp437("la lecture des information sur le VESA (Video Electronics Standarts Association)");
constexpr auto ContextUnit = Cp437("l'initialisation de l'unité Vesa2");
constexpr auto MessageOldVersion = Cp437("Version du VESA 1.2 au minimum demandée");
constexpr auto ContextCurrentMode = Cp437("la lecture du mode vidéo actuel");
constexpr auto ContextSearch = Cp437("la recherche d'un mode vidéo");
constexpr auto MessageBadList = Cp437("La liste des modes est incorrecte");
constexpr auto NotFoundOpen = Cp437("Mode vidéo (");
constexpr auto NotFoundClose = Cp437(") introuvable");
///@}

/// The French text of a VBE result word.
ShortText VbeStatusText(uint16_t result);
/// "Mode vidéo (320x200x8) introuvable" for the given numbers.
ShortText ModeNotFoundText(uint16_t width, uint16_t height, uint8_t bits_per_pixel);
/// A context followed by a mode number in hexadecimal.
ShortText ModeContext(const ShortText& context, uint16_t mode);
