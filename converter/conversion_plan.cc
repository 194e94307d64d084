#include "converter/conversion_plan.h"

namespace kvt {

namespace {

GluedWords glued_words(Format format, bool sjis, bool counting) {
  if (!sjis) return GluedWords::kLookedUp;
  if (format != Format::kReplace) return GluedWords::kSplit;
  return counting ? GluedWords::kUncounted : GluedWords::kLookedUp;
}

}  // namespace

bool reads_in_context(Format format, bool words, bool context) {
  return format == Format::kReplace ? context : !words;
}

ConversionPlan plan_for(const PlanRequest& request) {
  const bool sjis = request.encoding == TextEncoding::kShiftJis;
  ConversionPlan plan;
  plan.format = request.format;
  plan.encoding = request.encoding;
  plan.output.encoding = request.format == Format::kHtml ? TextEncoding::kUtf8
                         : request.output_encoding       ? *request.output_encoding
                                                         : request.encoding;
  plan.output.crlf =
      plan.output.encoding == TextEncoding::kShiftJis || request.text_crlf || request.crlf;
  plan.tab_columns = sjis ? TabColumns::kBytes : TabColumns::kCharacters;
  plan.tabs = sjis ? Tabs::kLeftIn : Tabs::kExpanded;
  plan.glued = glued_words(request.format, sjis, request.counting);
  plan.utf8 = !sjis;
  plan.recoded_renderings = !sjis;
  plan.context = reads_in_context(request.format, request.words, request.context);
  plan.phrases = request.phrases.value_or(request.format != Format::kReplace && !request.words) ||
                 plan.context;
  plan.known_words = request.known_words;
  // The threads take the replacement, and a gloss format whose writer is all
  // there is behind the pass (no phrases, context or known words) but html,
  // whose page opens with the figures of the whole text.
  const bool gloss_alone = request.format != Format::kHtml && !plan.context && !plan.known_words;
  plan.on_threads =
      (request.format == Format::kReplace || gloss_alone) && request.threads && !plan.phrases;
  plan.width = request.width;
  return plan;
}

}  // namespace kvt
