# fish completion for nevrath. The options are those of the program's option
# table (a test holds the two together).

# Archives, whatever the letter case of their .tlb, and the directories that
# may hold them.
function __nevrath_complete_archives
    complete -C"__nevrath_no_such_command "(commandline -ct) | string match -ri -- '^[^\t]*(?:\.tlb|/)(?:\t.*)?$'
end

# Directories for -o, --output-dir and --from; fish puts the option back in
# front of what "--output-dir=" completes to.
function __nevrath_complete_directories
    __fish_complete_directories (commandline -ct | string replace -r -- '^--[^=]*=' '')
end

# "--show" takes its one value only after "=": "--show WORD" names an archive.
function __nevrath_show_value
    string match -q -- '--show=*' (commandline -ct)
end

complete -c nevrath -f -n 'not __nevrath_show_value' -a '(__nevrath_complete_archives)'
complete -c nevrath -s h -l help -d 'Show the usage text and exit'
complete -c nevrath -l version -d 'Show the version and exit'
complete -c nevrath -s k -l keep-going -d 'Go on after an archive that fails'
complete -c nevrath -s q -l quiet -d 'In a pipe or script, print nothing but errors'
complete -c nevrath -l format -x -a 'png pcx' -d 'Write the pictures as FORMAT'
complete -c nevrath -s o -l output-dir -x -a '(__nevrath_complete_directories)' -d 'Write the pictures into DIR'
complete -c nevrath -s l -l list -d 'Show what each archive holds; write nothing'
complete -c nevrath -l json -d 'With --list, one JSON document'
complete -c nevrath -l pack -d 'Pack edited pictures back into new archives'
complete -c nevrath -l from -x -a '(__nevrath_complete_directories)' -d 'With --pack, read the pictures from DIR'
complete -c nevrath -l ignore-palette -d 'With --pack, pack the indices of palette pictures as they stand'
complete -c nevrath -l show -f -d 'Draw the pictures in the terminal'
complete -c nevrath -f -n __nevrath_show_value -a '--show=symbols' -d 'Draw in Unicode blocks'
complete -c nevrath -l contact-sheet -r -F -d 'Put every picture on one PNG, FILE'
complete -c nevrath -s j -l jobs -x -d 'Convert in N worker processes'
