#!/bin/sh
# declared_effects.sh FILTERHOST PLUGIN "EFFECT;EFFECT;..."
# Fails unless the effects the modules' descriptions list (filterhost effects)
# are exactly the effects the build declares for them.
set -eu
listed=$("$1" effects --plugin "$2" | sed -n 's/^\([^ ].*[^ ]\)  *\[[^]]*\]$/\1/p' | sort)
declared=$(printf '%s\n' "$3" | tr ';' '\n' | sort)
if [ "$listed" != "$declared" ]; then
  echo "the modules describe:"; echo "$listed"
  echo "the build declares:"; echo "$declared"
  exit 1
fi
